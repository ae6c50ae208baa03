/*
 * Keeps a bounded log of Codex reply lines for each design and merges the logs of several designs
 * into one list sorted by date.
 */
#include "codebase/CodexLogBook.h"

#include "core/PlainUuid.h"

#include <algorithm>
#include <set>

namespace keldra {

void CodexLogBook::append(const ServiceMessageCodexReply& reply)
{
    const std::optional<QUuid> design = plainUuid(reply.designId);
    if (!design)
        return;
    std::vector<CodexLogLine>& list = lines[*design];
    list.push_back(CodexLogLine{reply.attemptId + u'-' + QString::number(reply.atMs), reply.text,
                                Timestamp(std::chrono::milliseconds(reply.atMs))});
    // Trims from the front, so the lines that arrived first go, whatever their dates: a 41st line
    // pushes out the first.
    if (list.size() > linesPerDesign)
        list.erase(list.begin(), list.end() - linesPerDesign);
}

std::vector<CodexLogLine> CodexLogBook::linesFor(const std::vector<QString>& designIDs, Timestamp since) const
{
    std::set<QUuid> seen;
    std::vector<CodexLogLine> joined;
    for (const QString& text : designIDs) {
        const std::optional<QUuid> design = plainUuid(text);
        // The parsed UUID is compared, not the text, so two spellings of one id do not bring its
        // lines in twice.
        if (!design || !seen.insert(*design).second)
            continue;
        if (const auto found = lines.find(*design); found != lines.end())
            joined.insert(joined.end(), found->second.begin(), found->second.end());
    }
    // A line dated exactly `since` is kept.
    std::erase_if(joined, [since](const CodexLogLine& line) { return line.date < since; });
    std::stable_sort(joined.begin(), joined.end(),
                     [](const CodexLogLine& a, const CodexLogLine& b) { return a.date < b.date; });
    return joined;
}

} // namespace keldra
