/*
 * Judges for each live cell whether its shown output still matches the notebook. validities()
 * sorts the cells, picks each one's latest finished execution and walks from top to bottom,
 * carrying in CellsAbove what the earlier cells have edited and run. A verdict thus depends on the
 * cell itself, its kernel session and the cells above it, not on those below. The same file
 * converts verdicts to and from their raw names.
 */
#include "notebooks/OutputValidity.h"

#include <algorithm>
#include <set>

namespace keldra {

namespace {

struct ValidityName {
    OutputValidity validity;
    const char* raw;
};

// Read in both directions by toRaw and outputValidityFromRaw, so a validity without an entry would
// become a null string and its raw name would not be recognised.
constexpr ValidityName validityNames[] = {
    {OutputValidity::none, "none"},
    {OutputValidity::current, "current"},
    {OutputValidity::mayBeOutOfDate, "may_be_out_of_date"},
    {OutputValidity::stale, "stale"},
    {OutputValidity::previousSession, "previous_session"},
};

// Moves surrogates above the rest of the basic plane, so unit order becomes code point order.
char16_t codePointRank(char16_t unit)
{
    // The two shifts swap the ranges without overlap: 0xE000 to 0xFFFF becomes 0xD800 to 0xF7FF,
    // and surrogates 0xD800 to 0xDFFF become 0xF800 to 0xFFFF. U+1F600, which starts with 0xD83D,
    // thus ranks above U+FF01.
    if (unit >= 0xe000)
        return char16_t(unit - 0x800);
    if (unit >= 0xd800)
        return char16_t(unit + 0x2000);
    return unit;
}

bool countsAsFinished(const NotebookExecutionRow& execution)
{
    // A finish time is not enough: these three statuses are excluded even with one. Any other
    // status counts, whether or not the run succeeded.
    return execution.finishedAt && execution.status != QLatin1String("skipped")
        && execution.status != QLatin1String("pending") && execution.status != QLatin1String("running");
}

// What the cells above the one being judged leave behind: their latest edit and, per kernel
// session, the latest place in it where one of their executions ran (-1 for one without a place).
struct CellsAbove {
    std::optional<Timestamp> latestEdit;
    std::map<QString, qint64> latestSeq;

    // Needs an execution with both finishedAt and sessionId. latestExecutions ensures the first,
    // and verdict checks the second before calling.
    bool outdate(const NotebookExecutionRow& execution) const
    {
        if (latestEdit && *latestEdit > *execution.finishedAt)
            return true;
        const auto seq = latestSeq.find(*execution.sessionId);
        if (seq == latestSeq.end())
            return false;
        // If a cell above ran at place 7 and this one at 5, this output predates that run and is
        // outdated. Without a place of its own, any placed run above in the same session outdates
        // it, while -1 does not.
        return execution.executionSeq ? seq->second > *execution.executionSeq : seq->second >= 0;
    }

    void add(const NotebookCellRow& cell, const NotebookExecutionRow* execution)
    {
        // The edit time counts even for a cell that has not run, since changed code above may
        // affect what lies below.
        latestEdit = latestEdit ? std::max(*latestEdit, cell.updatedAt) : cell.updatedAt;
        if (!execution || !execution->sessionId)
            return;
        const qint64 seq = execution->executionSeq.value_or(-1);
        auto [place, inserted] = latestSeq.emplace(*execution->sessionId, seq);
        if (!inserted)
            place->second = std::max(place->second, seq);
    }
};

OutputValidity verdict(const NotebookCellRow& cell, const NotebookExecutionRow* execution,
                       const std::set<QString>& endedSessions, const CellsAbove& above)
{
    if (!execution)
        return OutputValidity::none;
    // The order of the tests sets priority: an ended or unknown session outranks a changed
    // revision, which in turn outranks anything from the cells above.
    if (!execution->sessionId || endedSessions.contains(*execution->sessionId))
        return OutputValidity::previousSession;
    if (execution->revision != cell.revision)
        return OutputValidity::stale;
    if (above.outdate(*execution))
        return OutputValidity::mayBeOutOfDate;
    return OutputValidity::current;
}

} // namespace

QString toRaw(OutputValidity validity)
{
    for (const ValidityName& name : validityNames) {
        if (name.validity == validity)
            return QString::fromLatin1(name.raw);
    }
    return QString();
}

std::optional<OutputValidity> outputValidityFromRaw(const QString& raw)
{
    for (const ValidityName& name : validityNames) {
        if (raw == QLatin1String(name.raw))
            return name.validity;
    }
    return std::nullopt;
}

bool codePointLess(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        // The first differing unit decides; if there is none, the shorter string comes first. This
        // agrees with comparing the UTF-8 bytes of well-formed text.
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

std::map<QString, NotebookExecutionRow> latestExecutions(const std::vector<NotebookExecutionRow>& executions)
{
    std::map<QString, NotebookExecutionRow> latest;
    for (const NotebookExecutionRow& execution : executions) {
        if (!countsAsFinished(execution))
            continue;
        auto [held, inserted] = latest.emplace(execution.cellId, execution);
        // Only a strictly later finish replaces the held execution, so on a tie the first in the
        // input stays.
        if (!inserted && *held->second.finishedAt < *execution.finishedAt)
            held->second = execution;
    }
    return latest;
}

std::map<QString, OutputValidity> validities(const std::vector<NotebookCellRow>& cells,
                                             const std::vector<NotebookExecutionRow>& executions,
                                             const std::vector<KernelSessionRow>& sessions)
{
    // Pointers into the caller's vector avoid copying rows and are used only during this call.
    std::vector<const NotebookCellRow*> ordered;
    for (const NotebookCellRow& cell : cells) {
        if (!cell.deleted)
            ordered.push_back(&cell);
    }
    // Stable, so cells with equal order keys keep their input order and the verdicts do not vary
    // between calls.
    std::stable_sort(ordered.begin(), ordered.end(), [](const NotebookCellRow* a, const NotebookCellRow* b) {
        return codePointLess(a->orderKey, b->orderKey);
    });
    std::set<QString> endedSessions;
    for (const KernelSessionRow& session : sessions) {
        if (session.ended)
            endedSessions.insert(session.id);
    }
    const std::map<QString, NotebookExecutionRow> latest = latestExecutions(executions);
    std::map<QString, OutputValidity> result;
    CellsAbove above;
    for (const NotebookCellRow* cell : ordered) {
        const auto found = latest.find(cell->id);
        const NotebookExecutionRow* execution = found == latest.end() ? nullptr : &found->second;
        // The verdict comes before add(), so a cell's own edit and run count against the cells
        // below it but not against itself.
        result[cell->id] = verdict(*cell, execution, endedSessions, above);
        above.add(*cell, execution);
    }
    return result;
}

} // namespace keldra
