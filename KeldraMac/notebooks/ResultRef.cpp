/*
 * Splits a chart's reference text into cell, result and run, and tests published rows against
 * them.
 */
#include "notebooks/ResultRef.h"

#include <QRegularExpression>

namespace keldra {

std::optional<ResultRef> ResultRef::parse(const QString& text)
{
    // The pattern ends in \z because $ would also accept a trailing newline.
    static const QRegularExpression pattern(
        QStringLiteral("^#[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z][A-Za-z0-9_-]*)?(@[A-Za-z0-9-]+)?\\z"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    QString rest = text.mid(1);
    ResultRef ref;
    // The run is cut off before the dot is looked for: "#sales.total@r1" gives run "r1", then
    // result "total", then cell "sales".
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        ref.run = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0) {
        ref.result = rest.mid(dot + 1);
        rest.truncate(dot);
    }
    ref.cell = rest;
    return ref;
}

QString ResultRef::published() const
{
    return QLatin1Char('#') + cell + (result ? QLatin1Char('.') + *result : QString());
}

bool ResultRef::matches(const NotebookResultRow& row, const std::map<QString, const NotebookExecutionRow*>& executions) const
{
    if (row.ref != published())
        return false;
    // An execution absent from the map counts as no match, so callers must pass every execution
    // they want considered.
    const auto execution = executions.find(row.executionId);
    if (execution == executions.end() || execution->second->status != QLatin1String("ok"))
        return false;
    return !run || execution->second->runId == *run;
}

} // namespace keldra
