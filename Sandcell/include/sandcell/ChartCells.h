#pragma once

#include "sandcell/CellSnapshots.h"
#include "sandcell/ExecutionOutputs.h"
#include "sandcell/KernelChannel.h"
#include "sandcell/NotebookRunAPI.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace sandcell {

class RunLoopState;

// Charts drawn by the guest module's `_render_chart`: a run's chart cells, with the published
// results they refer to fetched into the results folder first, and the Vega-Lite outputs of code
// and SQL cells. Lives with its run loop, on the main thread.
class ChartCells {
public:
    static inline const QString vegaLitePrefix = QStringLiteral("application/vnd.vegalite.v");
    static inline const QString missingMarker = QStringLiteral("KELDRA_MISSING ");

    ChartCells(RunLoopState& loop, QNetworkAccessManager* network) : loop_(loop), network_(network) {}

    // Renders the chart cell and reports it; only interrupted or ok, as a failed chart does not
    // fail the run.
    QCoro::Task<KernelChannel::Status> runChartCell(RunClaim::Entry entry, RunClaim claim, QString sessionId);
    // The "#" references the guest has not loaded; all of them when it does not say.
    QCoro::Task<std::vector<QString>> missingResultRefs(std::vector<QString> refs);
    // The outputs with each Vega-Lite bundle's rendered chart merged into its row; never throws.
    QCoro::Task<ExecutionOutputs> renderCharts(ExecutionOutputs outputs);
    static void removeFiles(const std::vector<QString>& files);

    static QString renderCode(const QString& argument);
    static QString missingProbeCode(const QString& refsArray);
    // The references of the last marker line in the printed text, or none.
    static std::optional<std::vector<QString>> missingIn(const QString& printed);

private:
    struct Fetched {
        std::vector<QString> files;
        JSONValue::Object parquet;
    };

    RunLoopState& loop_;
    QNetworkAccessManager* network_;

    QCoro::Task<Fetched> fetchResults(std::vector<QString> refs);
    // The fetched file's name in the results folder, or none when the reference was skipped.
    QCoro::Task<std::optional<QString>> fetchResult(QString ref);
    QCoro::Task<KernelChannel::Status> renderAndReport(RunClaim::Entry entry, RunClaim claim, QString sessionId,
                                                       JSONValue::Object parquet);
    QCoro::Task<void> renderRow(ExecutionOutputs& outputs, qint64 row, JSONValue definition, int width);
    JSONValue renderArgument(const RunClaim::Entry& entry, const std::vector<DataCellSnapshot>& data, int width,
                             JSONValue::Object parquet) const;
};

} // namespace sandcell
