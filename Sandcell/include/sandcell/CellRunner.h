#pragma once

#include "sandcell/CellSnapshots.h"
#include "sandcell/ChartCells.h"
#include "sandcell/JSONValue.h"
#include "sandcell/KernelChannel.h"
#include "sandcell/NotebookRunAPI.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace sandcell {

class RunLoopState;

// Runs one entry of a claimed run end to end: the running report, the data handed to the guest,
// the cell's code or SQL, its results' uploads, the final report, and the session's end when the
// kernel had to be restarted. Lives with its run loop, on the main thread.
class CellRunner {
public:
    CellRunner(RunLoopState& loop, QNetworkAccessManager* network) : loop_(loop), charts_(loop, network) {}

    // Throws what the session start, a report or the channel threw.
    QCoro::Task<KernelChannel::Status> runEntry(RunClaim::Entry entry, RunClaim claim);
    // The argument of the guest's `_prepare`, as a string literal.
    QCoro::Task<QString> prepareArgument(RunClaim::Entry entry);
    static JSONValue dataItem(const DataCellSnapshot& cell);
    JSONValue fileItem(const FileCellSnapshot& file) const;
    // The first 12 bytes of the text's SHA-256, in lowercase hexadecimal.
    static QString contentHash(const QString& text);
    // The code an entry runs: its source, or for "sql" the guest's `_run_sql` of it.
    static QString cellCode(const RunClaim::Entry& entry);

private:
    RunLoopState& loop_;
    ChartCells charts_;

    QCoro::Task<KernelChannel::Outcome> executeCell(RunClaim::Entry entry);
    QCoro::Task<ExecutionReport> finalReport(RunClaim::Entry entry, KernelChannel::Outcome outcome);
    QCoro::Task<std::vector<QByteArray>> uploadResults(std::vector<PublishedResult> results);
    // The storage reference of the result file the kernel named; the file is removed either way.
    QCoro::Task<std::optional<QString>> uploadResultFile(QString name);
};

} // namespace sandcell
