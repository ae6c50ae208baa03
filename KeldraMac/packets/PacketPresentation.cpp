/*
 * Derives what the packet views show from a PacketDocument, without keeping state or changing the
 * document. File contents are found by the part's file name, and tabs, task counts and the handoff
 * build on that lookup and on the packet's state. tabs asks handoff whether there is anything to
 * hand off or report, and handoff takes its numbers from taskCounts, which falls back to counting
 * checkboxes in the tasks file. The two parsers at the end read plain text and need no document.
 */
#include "packets/PacketPresentation.h"

#include <QStringView>

#include <algorithm>
#include <limits>

namespace keldra {

namespace {

const QString openSpecFormat = QStringLiteral("openspec/1");

bool isOpenSpec(const PacketDocument& document)
{
    return document.packet.format == openSpecFormat;
}

// A file that exists but is empty counts as no content, so it earns no tab where this is asked.
bool hasContent(const PacketDocument& document, PacketPart part)
{
    const auto text = packet_document::content(document, part);
    return text && !text->isEmpty();
}

// The commit line, the changed files and the open tasks of a finished build.
std::vector<QString> archiveSummary(const PacketArchive& archive)
{
    std::vector<QString> lines;
    // Without an end commit there is no commit line, even when the start is known. Hashes are cut
    // to nine characters: "0123456789ab" shows as "012345678".
    if (archive.endCommit) {
        const QString end = archive.endCommit->left(9);
        lines.push_back(archive.startCommit
                            ? QStringLiteral("Built from %1 to %2.").arg(archive.startCommit->left(9), end)
                            : QStringLiteral("Built up to %1.").arg(end));
    }
    const auto changed = archive.changedFiles.size();
    // Zero changed files still give a line, "0 files changed.", while zero open tasks give none.
    lines.push_back(changed == 1 ? QStringLiteral("1 file changed.") : QStringLiteral("%1 files changed.").arg(changed));
    const auto open = archive.openTasks.size();
    if (open == 1)
        lines.push_back(QStringLiteral("1 task was left open."));
    else if (open > 1)
        lines.push_back(QStringLiteral("%1 tasks were left open.").arg(open));
    return lines;
}

// Three backticks or three tildes open or close a fence; compared in place, as every line is asked.
bool isFence(QStringView line)
{
    return line.size() >= 3 && (line[0] == u'`' || line[0] == u'~') && line[1] == line[0] && line[2] == line[0];
}

} // namespace

namespace packet_part {

QString fileName(PacketPart part)
{
    return toRaw(part) + QStringLiteral(".md");
}

bool isWrittenByAgent(PacketPart part)
{
    return part == PacketPart::requirements || part == PacketPart::tasks;
}

} // namespace packet_part

// The archive wins over the counts; with neither, the summary is empty.
std::vector<QString> PacketHandoff::builtSummary(const std::optional<PacketArchive>& archive,
                                                 const std::optional<PacketProgress>& counts)
{
    if (archive)
        return archiveSummary(*archive);
    if (!counts)
        return {};
    return {QStringLiteral("%1 of %2 tasks done.").arg(counts->done).arg(counts->total)};
}

namespace packet_document {

std::optional<QString> content(const PacketDocument& document, PacketPart part)
{
    const QString name = packet_part::fileName(part);
    const auto file = std::find_if(document.files.begin(), document.files.end(),
                                   [&](const PacketFile& candidate) { return candidate.path == name; });
    return file == document.files.end() ? std::nullopt : std::optional(file->content);
}

std::optional<PacketFileStructure> structure(const PacketDocument& document, PacketPart part)
{
    if (!document.structure)
        return std::nullopt;
    const QString name = packet_part::fileName(part);
    const auto found = std::find_if(document.structure->begin(), document.structure->end(),
                                    [&](const PacketFileStructure& candidate) { return candidate.path == name; });
    return found == document.structure->end() ? std::nullopt : std::optional(*found);
}

std::vector<PacketIssue> issues(const PacketDocument& document, PacketPart part)
{
    std::vector<PacketIssue> found;
    // Issues name their part in raw form, without the ".md" that the file lookups above compare
    // with.
    const QString raw = packet_part::toRaw(part);
    std::copy_if(document.validation.issues.begin(), document.validation.issues.end(), std::back_inserter(found),
                 [&](const PacketIssue& issue) { return issue.part == raw; });
    return found;
}

std::vector<PacketTab> tabs(const PacketDocument& document)
{
    std::vector<PacketTab> shown{PacketTab::part(PacketPart::proposal)};
    // An OpenSpec packet gets the design tab only when there is design text; other formats get it
    // even while it is empty.
    if (!isOpenSpec(document) || hasContent(document, PacketPart::design))
        shown.push_back(PacketTab::part(PacketPart::design));
    for (PacketPart part : {PacketPart::requirements, PacketPart::tasks}) {
        if (hasContent(document, part))
            shown.push_back(PacketTab::part(part));
    }
    if (handoff(document))
        shown.push_back(PacketTab::handoff());
    return shown;
}

PacketTab shownTab(const PacketDocument& document, const std::optional<PacketTab>& selected)
{
    // The selection is checked against the tabs offered now: if a fresh read leaves the tasks file
    // empty, a selected tasks tab gives way to the default below.
    if (selected) {
        const std::vector<PacketTab> offered = tabs(document);
        if (std::find(offered.begin(), offered.end(), *selected) != offered.end())
            return *selected;
    }
    return PacketTab::part(document.packet.state == PacketState::handedOff ? PacketPart::design : PacketPart::proposal);
}

std::optional<PacketProgress> taskCounts(const PacketDocument& document)
{
    // The packet's own progress is preferred, but a total of 0 falls through to counting the tasks
    // file.
    if (document.packet.progress && document.packet.progress->total >= 1)
        return document.packet.progress;
    const auto tasks = content(document, PacketPart::tasks);
    if (!tasks)
        return std::nullopt;
    const auto [total, done] = countMarkdownTasks(*tasks);
    // No tasks means no counts, so callers do not show "0 of 0".
    if (total < 1)
        return std::nullopt;
    return PacketProgress{total, done};
}

std::optional<PacketHandoff> handoff(const PacketDocument& document)
{
    const QString& name = document.packet.name;
    switch (document.packet.state) {
    case PacketState::handedOff:
        return PacketHandoff{PacketHandoff::Build{QStringLiteral("Build %1 in your coding agent").arg(name), std::nullopt}};
    case PacketState::planned:
    case PacketState::building:
        return PacketHandoff{PacketHandoff::Build{QStringLiteral("Keep building ") + name, taskCounts(document)}};
    case PacketState::done:
    case PacketState::archived:
        return PacketHandoff{PacketHandoff::Built{
            QStringLiteral("Built ") + name, PacketHandoff::builtSummary(document.packet.archive, taskCounts(document))}};
    // Listed by name instead of under a default, so a compiler that checks switches can point out
    // a newly added state.
    case PacketState::drafting:
    case PacketState::unknown:
        break;
    }
    return std::nullopt;
}

QString tasksIntro(const PacketDocument& document)
{
    if (isOpenSpec(document))
        return QStringLiteral("Imported from the repository's OpenSpec change. The agent builds it from these tasks "
                              "and ticks them off here; the repository's copy is left as it is.");
    return QStringLiteral("The agent writes the requirements and tasks against your code, sends them back here, "
                          "then builds.");
}

} // namespace packet_document

// Returns the total first, then the done: "- [x] a" and "- [ ] b" on two lines give {2, 1}. Lines
// are views into the markdown, so none is copied.
std::pair<qint64, qint64> countMarkdownTasks(const QString& markdown)
{
    qint64 total = 0;
    qint64 done = 0;
    bool inFence = false;
    const QStringView text(markdown);
    // The last line sets end to the text's size and start one past it, which ends the loop. Text
    // ending in a newline gives one more, empty line, which is skipped.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        const QStringView trimmed = line.sliced(indent);
        // Tested before the indent limit, so an indented fence also hides the checkboxes inside
        // it.
        if (isFence(trimmed)) {
            inFence = !inFence;
            continue;
        }
        // An indent of two or more characters marks a nested item, which is not counted: "  - [ ]
        // sub" is skipped. The length check makes the fixed positions 0 to 4 below valid to read.
        if (inFence || indent > 1 || trimmed.size() < 5)
            continue;
        const QChar bullet = trimmed[0];
        if ((bullet != u'-' && bullet != u'*' && bullet != u'+') || trimmed[1] != u' ' || trimmed[2] != u'['
            || trimmed[4] != u']')
            continue;
        ++total;
        // Only x or X means done; another character between the brackets still adds to the total.
        if (trimmed[3] == u'x' || trimmed[3] == u'X')
            ++done;
    }
    return {total, done};
}

// Reads the digits before the first dot: "12. Setup" gives 12 and "1.2 Setup" gives 1, while "12
// Setup", "12" and an empty title give none.
std::optional<qint64> leadingGroupNumber(const QString& title)
{
    qint64 number = 0;
    qsizetype index = 0;
    for (; index < title.size() && title[index] >= u'0' && title[index] <= u'9'; ++index) {
        const int digit = title[index].unicode() - u'0';
        // Checked before multiplying, as signed overflow is undefined. At 922337203685477580 a
        // further 7 just fits the maximum of qint64, and an 8 is refused.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    if (index == 0 || index >= title.size() || title[index] != u'.')
        return std::nullopt;
    return number;
}

} // namespace keldra
