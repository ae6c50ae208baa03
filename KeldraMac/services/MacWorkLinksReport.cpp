// Reading a linked folder or checklist into a work report.

#include "core/Graphemes.h"
#include "core/TextLines.h"
#include "services/MacWorkLinks.h"
#include "services/WorkLinkError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace keldra::MacWorkLinks {

namespace {

// Titles and done items are cut to titleLimit characters, synopsis and changes to textLimit;
// doneLimit counts items, not characters.
constexpr int titleLimit = 200;
constexpr int textLimit = 2000;
constexpr std::size_t doneLimit = 30;

QString standardized(const QString& path)
{
    // Makes the path absolute and resolves ".", ".." and doubled slashes, so the helpers below can
    // split it at "/" as plain text. Symbolic links are kept as they are.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a" and "/" both give "/", so climbing parent by parent ends at the root instead of at an
    // empty string.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isWhiteSpaceOrBreak(QChar c)
{
    return isWhiteSpace(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028)
        || c == QChar(0x2029) || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85);
}

template <class Predicate>
QString trimmed(const QString& text, Predicate isSpace)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString trimSpaces(const QString& text)
{
    return trimmed(text, isWhiteSpace);
}

QString trimAll(const QString& text)
{
    return trimmed(text, isWhiteSpaceOrBreak);
}

QString withoutLeadingSpaces(const QString& line)
{
    qsizetype start = 0;
    while (start < line.size() && isWhiteSpace(line[start]))
        ++start;
    return line.mid(start);
}

bool startsWithBox(const QString& line)
{
    return line.startsWith(QStringLiteral("- [")) || line.startsWith(QStringLiteral("* ["));
}

// Counts the checkboxes at any indentation: x or X is done, a blank is open, and another mark such
// as "- [-]" counts as neither. One done, one open and one "[-]" line give 1 of 2. No countable
// box gives none rather than 0 of 0.
std::optional<WorkProgress> progressOf(const QStringList& lines)
{
    WorkProgress progress;
    for (const QString& raw : lines) {
        const QString line = withoutLeadingSpaces(raw);
        // A box needs at least five characters, "- [x]", so the size test must come before line[4]
        // and line[3] are read.
        if (!startsWithBox(line) || line.size() < 5 || line[4] != QLatin1Char(']'))
            continue;
        const QChar mark = line[3];
        if (mark == QLatin1Char('x') || mark == QLatin1Char('X')) {
            ++progress.done;
            ++progress.total;
        } else if (mark == QLatin1Char(' ')) {
            ++progress.total;
        }
    }
    if (progress.total == 0)
        return std::nullopt;
    return progress;
}

bool isTaskNumber(const QString& word)
{
    // An empty word would pass too; the caller rules that out by asking for a space after position
    // 0.
    return std::all_of(word.begin(), word.end(),
        [](QChar c) { return c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); });
}

std::vector<QString> doneItemsOf(const QStringList& lines)
{
    std::vector<QString> items;
    for (const QString& raw : lines) {
        const QString line = withoutLeadingSpaces(raw);
        if (!startsWithBox(line) || line.size() < 5 || line[4] != QLatin1Char(']')
            || (line[3] != QLatin1Char('x') && line[3] != QLatin1Char('X')))
            continue;
        // "- [x] 1.2 Add search" becomes "1.2 Add search" and then "Add search". An item that is
        // only a number has no space after it and stays whole.
        QString item = trimAll(line.mid(5));
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        if (space > 0 && isTaskNumber(item.left(space)))
            item = trimAll(item.mid(space + 1));
        if (!item.isEmpty())
            items.push_back(leadingCharacters(item, titleLimit));
    }
    // Keeps the items nearest the end of the file: of 34 done items the first 4 go.
    if (items.size() > doneLimit)
        items.erase(items.begin(), items.end() - doneLimit);
    return items;
}

// The first "# " heading of a checklist and the paragraph under it.
std::pair<std::optional<QString>, std::optional<QString>> headingAndParagraph(const QStringList& rawLines)
{
    QStringList lines;
    for (const QString& line : rawLines)
        lines.append(trimSpaces(line));
    // The whole line has to match, and the second character must be a space, so "## Part" is not
    // taken for the title. A bare "# " was already trimmed to "#" and does not match either.
    const qsizetype headingLine = lines.indexOf(QRegularExpression(QStringLiteral("^# .*")));
    if (headingLine < 0)
        return {};
    const QString heading = trimSpaces(lines[headingLine].mid(2));
    qsizetype at = headingLine + 1;
    while (at < lines.size() && lines[at].isEmpty())
        ++at;
    QStringList run;
    for (; at < lines.size(); ++at) {
        const QString& line = lines[at];
        // The paragraph ends at a blank line, another heading or the first checkbox, so tasks
        // directly under the title never become the synopsis.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || startsWithBox(line))
            break;
        run.append(line);
    }
    std::optional<QString> paragraph;
    if (!run.isEmpty())
        paragraph = run.join(QLatin1Char(' '));
    return {heading, paragraph};
}

// Returns the text below the "## " heading of this name, ignoring case, up to the next "# " or "##
// " line. "### " subheadings stay inside the section. A missing heading and an empty section both
// give none.
std::optional<QString> sectionOf(const QString& proposal, const QString& name)
{
    const QStringList lines = textLines(proposal);
    const QString heading = QStringLiteral("## ") + name;
    const auto found = std::find_if(lines.begin(), lines.end(),
        [&](const QString& line) { return trimSpaces(line).compare(heading, Qt::CaseInsensitive) == 0; });
    if (found == lines.end())
        return std::nullopt;
    QStringList run;
    for (auto it = found + 1; it != lines.end(); ++it) {
        if (it->startsWith(QStringLiteral("## ")) || it->startsWith(QStringLiteral("# ")))
            break;
        run.append(*it);
    }
    const QString section = trimAll(run.join(QLatin1Char('\n')));
    if (section.isEmpty())
        return std::nullopt;
    return section;
}

std::optional<QString> clipped(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return clip(*text, textLimit);
}

// None means the file could not be opened, failed while being read, or is not valid UTF-8; an
// empty file gives an empty string.
std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless makes a character cut off at the end of the file an error instead of leaving it
    // pending for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is turned into a QString, so the type must be
    // spelled out here; with auto, hasError() would be asked before any decoding.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

WorkReport readChecklist(const QString& path, const WorkProject& project)
{
    const auto text = readUtf8(path);
    if (!text)
        throw WorkLinkError::unreadable(lastComponent(path));
    const QStringList lines = textLines(*text);
    const auto [heading, paragraph] = headingAndParagraph(lines);
    WorkReport report;
    report.relative = relativePath(path, project.root);
    report.key = workKey(project, QStringLiteral("checklist"), report.relative, path);
    report.source = QStringLiteral("checklist");
    report.title = leadingCharacters(heading.value_or(lastComponent(path)), titleLimit);
    report.synopsis = clipped(paragraph);
    report.progress = progressOf(lines);
    report.done = doneItemsOf(lines);
    // A checklist without boxes has no progress and so is never shipped.
    report.shipped = report.progress && report.progress->done == report.progress->total;
    // Covers the whole text, so an edit that changes no reported field still gives a new revision.
    report.revision = digest({*text});
    return report;
}

// For an archived change the folder keeps its date prefix while the name has lost it, so one
// cannot be derived from the other.
struct Change {
    QString folder;
    QString name;
    QString openSpecRoot;
    bool archived = false;
};

WorkReport readChange(const Change& change, const WorkProject& project)
{
    // An absent or unreadable file counts as empty; the change is refused only when both are.
    const QString proposal = readUtf8(change.folder + QStringLiteral("/proposal.md")).value_or(QString());
    const QString tasks = readUtf8(change.folder + QStringLiteral("/tasks.md")).value_or(QString());
    if (proposal.isEmpty() && tasks.isEmpty())
        throw WorkLinkError::noWork(change.name);
    // relativePath hands the path back unchanged when it lies outside the project root, and the
    // plain folder name stands in then. With root /p, an OpenSpec folder at /p/sub/openspec gives
    // "sub/openspec".
    QString base = relativePath(change.openSpecRoot, project.root);
    if (base == change.openSpecRoot)
        base = QStringLiteral("openspec");
    const QStringList taskLines = textLines(tasks);
    WorkReport report;
    // Leaves out "archive" and the date, so "changes/archive/2024-05-01-add-search" reports the
    // same relative path as the active "changes/add-search". The key is built from this path too,
    // not from the real folder, and so survives archiving.
    report.relative = base + QStringLiteral("/changes/") + change.name;
    report.key = workKey(project, QStringLiteral("openspec"), report.relative, project.root + u'/' + report.relative);
    report.source = QStringLiteral("openspec");
    report.title = leadingCharacters(change.name, titleLimit);
    report.synopsis = clipped(sectionOf(proposal, QStringLiteral("Why")));
    report.changes = clipped(sectionOf(proposal, QStringLiteral("What Changes")));
    report.progress = progressOf(taskLines);
    report.done = doneItemsOf(taskLines);
    report.shipped = change.archived;
    // The state is part of the digest because archiving moves the folder without touching either
    // text.
    report.revision =
        digest({proposal, tasks, change.archived ? QStringLiteral("archived") : QStringLiteral("active")});
    return report;
}

// Accepts a folder only for a tasks.md directly inside it, which is then read and keyed as a
// checklist.
WorkReport readPlainFolder(const QString& folder, const WorkProject& project)
{
    const QString tasks = folder + QStringLiteral("/tasks.md");
    if (!QFileInfo::exists(tasks))
        throw WorkLinkError::noWork(lastComponent(folder));
    return readChecklist(tasks, project);
}

// "2024-05-01-add-search" names the archived change "add-search".
std::optional<QString> archivedChangeName(const QString& folderName)
{
    // The last "." demands at least one character after the date, so the name is never empty. Only
    // the digit pattern is tested, not whether the date exists.
    static const QRegularExpression datePrefix(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-."));
    if (!datePrefix.match(folderName).hasMatch())
        return std::nullopt;
    // The prefix "2024-05-01-" is 11 characters long.
    return folderName.mid(11);
}

// Names the entries of the changes folder that hold a proposal.md or tasks.md, leaving out the
// archive and dot names. They are sorted because the error for several changes lists them in this
// order.
QStringList activeChanges(const QString& changes)
{
    QStringList kept;
    const QStringList names = QDir(changes).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name == QStringLiteral("archive") || name.startsWith(QLatin1Char('.')))
            continue;
        const QString folder = changes + u'/' + name;
        if (QFileInfo::exists(folder + QStringLiteral("/proposal.md"))
            || QFileInfo::exists(folder + QStringLiteral("/tasks.md")))
            kept.append(name);
    }
    kept.sort();
    return kept;
}

// Finds the change a folder stands for. Anything inside a change counts as that change:
// "add-search/specs" below changes reads "add-search".
WorkReport readFolder(const QString& folder, const WorkProject& project)
{
    const auto root = openSpecRoot(folder);
    if (!root)
        return readPlainFolder(folder, project);
    const QString changes = *root + QStringLiteral("/changes");
    const QString relative = relativePath(folder, changes);
    // An unchanged path means the folder is not below changes: it is the changes folder itself,
    // one above it, or another folder of the project. The project's single active change is taken
    // then.
    if (relative == folder) {
        const QStringList names = activeChanges(changes);
        if (names.isEmpty())
            return readPlainFolder(folder, project);
        if (names.size() > 1)
            throw WorkLinkError::severalChanges(names);
        return readChange({changes + u'/' + names[0], names[0], *root, false}, project);
    }
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return readPlainFolder(folder, project);
    if (parts[0] != QStringLiteral("archive"))
        return readChange({changes + u'/' + parts[0], parts[0], *root, false}, project);
    // The archive folder itself, or an entry in it without a date prefix, is no change and falls
    // back to its own tasks.md.
    const auto name = parts.size() > 1 ? archivedChangeName(parts[1]) : std::nullopt;
    if (!name)
        return readPlainFolder(folder, project);
    return readChange({changes + QStringLiteral("/archive/") + parts[1], *name, *root, true}, project);
}

} // namespace

WorkReport readReport(const QString& path, const WorkProject& project)
{
    const QString item = standardized(path);
    const QFileInfo info(item);
    if (!info.exists())
        throw WorkLinkError::unreadable(lastComponent(item));
    // Folders are handled before the extension test, so a folder's name needs no suffix. A
    // tasks.md given as a file is read as a checklist even inside a change folder.
    if (info.isDir())
        return readFolder(item, project);
    const QString extension = info.suffix().toLower();
    if (extension != QStringLiteral("md") && extension != QStringLiteral("markdown"))
        throw WorkLinkError::unsupported();
    return readChecklist(item, project);
}

// Climbs from the path to the nearest OpenSpec folder. /p/openspec/changes/add-search stops at its
// parent by name alone; /p/src stops at /p, where openspec/changes exists on disk. Both give
// /p/openspec.
std::optional<QString> openSpecRoot(const QString& path)
{
    QString folder = standardized(path);
    while (true) {
        if (lastComponent(folder) == QStringLiteral("changes")
            && lastComponent(parentOf(folder)) == QStringLiteral("openspec"))
            return parentOf(folder);
        if (QFileInfo(folder + QStringLiteral("/openspec/changes")).isDir())
            return folder + QStringLiteral("/openspec");
        if (folder == QStringLiteral("/") || folder.isEmpty())
            return std::nullopt;
        folder = parentOf(folder);
    }
}

QString relativePath(const QString& path, const QString& root)
{
    const QString item = standardized(path);
    // The closing slash keeps /work/app-old from counting as inside /work/app. The root itself
    // does not match either and comes back as a full path.
    const QString prefix = standardized(root) + u'/';
    return item.startsWith(prefix) ? item.mid(prefix.size()) : item;
}

// Work in git with a shared identity gets a key free of local paths: identity "repo" and
// "openspec/changes/add-search" give "openspec:repo:add-search". Otherwise the key holds a digest
// of the absolute path, so moving the item changes it.
QString workKey(const WorkProject& project, const QString& source, const QString& relative, const QString& path)
{
    const QString prefix = source + u':' + project.identity + u':';
    if (project.inGit && !project.identity.startsWith(QStringLiteral("device-"))) {
        if (source != QStringLiteral("openspec"))
            return prefix + relative;
        const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return prefix + parts.value(parts.size() - 1);
    }
    return prefix + digest({standardized(path)});
}

// Gives the first 12 bytes of the SHA-256 as 24 hex digits. Stored links are matched by keys that
// may contain this value, so a different format would stop them from matching.
QString digest(const QStringList& texts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& text : texts) {
        hash.addData(text.toUtf8());
        // The zero byte after each text keeps "ab", "c" apart from "a", "bc". Its length is given
        // because a view of the bare literal would end at the zero and be empty.
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().left(12).toHex());
}

QString clip(const QString& text, int limit)
{
    const QString whole = trimAll(text);
    if (characterCount(whole) <= limit)
        return whole;
    const QString kept = leadingCharacters(whole, limit);
    const qsizetype mark = std::max({kept.lastIndexOf(QLatin1Char('.')), kept.lastIndexOf(QLatin1Char('!')),
                                     kept.lastIndexOf(QLatin1Char('?'))});
    // Prefers to end on a sentence: with a limit of 2000, the last mark is used if more than 1000
    // UTF-8 bytes stand before it.
    if (mark >= 0 && kept.left(mark).toUtf8().size() > limit / 2)
        return kept.left(mark + 1);
    // One character fewer leaves room for the ellipsis within the limit; trailing blanks go so
    // that it follows a word directly.
    QString shortened = leadingCharacters(kept, limit - 1);
    while (!shortened.isEmpty() && isWhiteSpaceOrBreak(shortened.back()))
        shortened.chop(1);
    return shortened + QStringLiteral("…");
}

} // namespace keldra::MacWorkLinks
