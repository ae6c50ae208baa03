#pragma once

#include "sandcell/JSONValue.h"
#include "sandcell/OutputRow.h"
#include "sandcell/PublishedResult.h"

#include <QString>

#include <optional>
#include <vector>

namespace sandcell {

// What one execution printed and displayed, built from its Jupyter output messages in order.
class ExecutionOutputs {
public:
    static inline const QString resultMIME = QStringLiteral("application/vnd.keldra.result+json");
    static inline const QString chartRenderMIME = QStringLiteral("application/vnd.keldra.chart-render+json");
    static constexpr qsizetype maxTextBytes = 262144;
    static constexpr qsizetype maxBundleBytes = 4194304;
    // Bounds on one execution as a whole, so that a cell printing without end cannot exhaust the
    // host: past them further rows and results are dropped and the last row is marked truncated.
    static constexpr std::size_t maxRows = 5000;
    static constexpr qsizetype maxExecutionBytes = qsizetype{64} << 20;

    ExecutionOutputs() = default;

    void add(const QString& msgType, const JSONValue& content);
    void merge(const JSONValue::Object& bundle, qint64 intoRow);

    const std::vector<OutputRow>& rows() const { return rows_; }
    const std::vector<PublishedResult>& results() const { return results_; }
    bool clearPending() const { return clearPending_; }
    // The texts of the rows that have one, joined in row order: what the execution printed.
    QString printed() const;
    // What follows the marker on the last line of the printed text that begins with it, or none:
    // how code run for the host hands back its answer among whatever else it printed.
    static std::optional<QString> markedLine(const QString& printed, const QString& marker);

    bool operator==(const ExecutionOutputs&) const = default;

private:
    std::vector<OutputRow> rows_;
    std::vector<PublishedResult> results_;
    bool clearPending_ = false;
    // UTF-8 length of each row's text, so that growing a stream row costs only its new text.
    std::vector<qsizetype> textBytes_;
    qsizetype executionBytes_ = 0;
    bool capped_ = false;

    void settle();
    void markCapped();
    bool roomFor(qsizetype bytes);
    void addStream(const JSONValue& content);
    void addDisplay(const QString& msgType, const JSONValue& content);
    void updateDisplay(const JSONValue& content);
    void addError(const JSONValue& content);
    void clearRows();
    void appendRow(OutputRow row, qsizetype textBytes);
    qsizetype limitBundle(OutputRow& row);
};

} // namespace sandcell
