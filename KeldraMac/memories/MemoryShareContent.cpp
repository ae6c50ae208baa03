/*
 * Builds the shareable forms of a memory: a Markdown summary, a plain transcript, WebVTT captions
 * and a link. The content overload taking an id reads the row and passes it to the one taking a
 * record, which parses the JSON columns, gives the minutes to summaryMarkdown and turns the
 * segments into both transcripts. Parsing does not throw and types are tested before values are
 * read, so a malformed column costs its own part and not the rest.
 */
#include "memories/MemoryShareContent.h"

#include "api/APIClient.h"
#include "core/ServerEnvironment.h"
#include "platform/URLError.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/MinutesTemplateFields.h"
#include "storage/TranscriptRecord.h"

#include <QRegularExpression>

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>


#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra::MacMemoryShareHelper {

namespace {

// Missing text gives null and malformed text a discarded value. Neither is an object or an array,
// so the callers' type tests turn both down.
json::Json parsedShareJSON(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    return json::Json::parse(text->toStdString(), nullptr, false);
}

// The value must be a string, or get throws; callers test is_string first.
QString shareString(const json::Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The pointer leads into the object passed in, so that object must outlive it. Callers therefore
// keep the parsed JSON in a local variable instead of passing a temporary.
const json::Json* shareMember(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString numberedList(const QStringList& items)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(". ") + items[i];
    return lines.join(u'\n');
}

// Adds the section of one key unless it is already printed, skipped or without text. seen is what
// lets summaryMarkdown offer the same key from several sources: the first to print it fixes its
// place, and later calls do nothing.
void appendSection(const QString& key, QSet<QString>& seen, const json::Json& minutes, QStringList& sections)
{
    if (seen.contains(key) || skippedSectionKeys().contains(key))
        return;
    const json::Json* value = shareMember(minutes, key.toUtf8().constData());
    const std::optional<QStringList> items = stringItems(value);
    if (!items)
        return;
    seen.insert(key);
    const QString heading = key == QStringLiteral("mainPoints") ? QStringLiteral("Key Points") : sectionLabel(key);
    // A single string is printed as it is, while an array is numbered even when it has one item.
    // stringItems does not return an empty list, so front is valid.
    const QString body = value->is_string() ? items->front() : numberedList(*items);
    sections << QStringLiteral("## ") + heading + u'\n' + body + u'\n';
}

// The row's own data takes precedence over the mark inside the minutes. A value that is not a
// string is passed over as if missing.
std::optional<QString> captureTemplateOf(const TranscriptRecord& record, const json::Json& minutes)
{
    const json::Json data = parsedShareJSON(record.data);
    if (const json::Json* type = shareMember(data, "captureType"); type && type->is_string())
        return shareString(*type);
    if (const json::Json* type = shareMember(minutes, "_captureTemplate"); type && type->is_string())
        return shareString(*type);
    return std::nullopt;
}

// Segments are parted by an empty line. One with neither a speaker nor text is left out, so it
// leaves no gap.
QString plainTranscript(const std::vector<Segment>& segments)
{
    QStringList lines;
    for (const Segment& segment : segments) {
        QString line = segment.speaker.isEmpty() ? segment.text : segment.speaker + QStringLiteral(": ") + segment.text;
        if (!line.trimmed().isEmpty())
            lines << std::move(line);
    }
    return lines.join(QStringLiteral("\n\n"));
}

QString escapedCueText(const QString& text)
{
    QString escaped = text;
    // The ampersand must go first. Done last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

// An empty line ends a cue early, so the text's lines are kept without the empty ones.
QStringList cueLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        lines << escapedCueText(line);
    return lines;
}

// Lowers the whole text, then raises the first character after white space: "ANNA maria" becomes
// "Anna Maria". Other characters do not start a word, so "mary-ann" becomes "Mary-ann".
QString capitalisedWords(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            result[i] = result[i].toUpper();
            wordStart = false;
        }
    }
    return result;
}

std::optional<TranscriptRecord> readShareRow(SQLite::Database& db, const QString& memoryId)
{
    SQLite::Statement row(db, "SELECT * FROM \"transcript\" WHERE \"id\" = ?");
    row.bind(1, memoryId.toStdString());
    if (!row.executeStep())
        return std::nullopt;
    return TranscriptRecord::fromRow(row);
}

} // namespace

// Maps a capture template to the keys of the minutes in the order their sections are printed.
// Minutes keys not listed for a template still appear, after these, so a key missing here changes
// the order and not the content.
const std::map<QString, QStringList>& sectionTemplates()
{
    static const std::map<QString, QStringList> templates{
        {QStringLiteral("meeting-notes"),
         {QStringLiteral("mainPoints"), QStringLiteral("actionItems"), QStringLiteral("followUp"),
          QStringLiteral("arguments"), QStringLiteral("stories"), QStringLiteral("relatedTopics")}},
        {QStringLiteral("quick-capture"),
         {QStringLiteral("mainPoints"), QStringLiteral("actionItems"), QStringLiteral("followUp")}},
        {QStringLiteral("1-1-notes"),
         {QStringLiteral("updates"), QStringLiteral("blockers"), QStringLiteral("decisions"),
          QStringLiteral("actionItems"), QStringLiteral("followUp")}},
        {QStringLiteral("research-notes"),
         {QStringLiteral("keyFindings"), QStringLiteral("sources"), QStringLiteral("openQuestions"),
          QStringLiteral("actionItems")}},
        {QStringLiteral("qa-session"),
         {QStringLiteral("questions"), QStringLiteral("answers"), QStringLiteral("actionItems"),
          QStringLiteral("followUp")}},
        {QStringLiteral("interview-notes"),
         {QStringLiteral("keyTakeaways"), QStringLiteral("quotes"), QStringLiteral("painPoints"),
          QStringLiteral("actionItems"), QStringLiteral("followUp")}},
        {QStringLiteral("action-plan"),
         {QStringLiteral("goal"), QStringLiteral("successCriteria"), QStringLiteral("steps"), QStringLiteral("timeline"),
          QStringLiteral("risks"), QStringLiteral("actionItems"), QStringLiteral("followUp")}},
        {QStringLiteral("decision-record"),
         {QStringLiteral("decision"), QStringLiteral("context"), QStringLiteral("optionsConsidered"),
          QStringLiteral("rationale"), QStringLiteral("tradeoffs"), QStringLiteral("actionItems"),
          QStringLiteral("followUp")}},
        {QStringLiteral("idea-brainstorm"),
         {QStringLiteral("ideas"), QStringLiteral("variations"), QStringLiteral("risks"), QStringLiteral("actionItems")}},
    };
    return templates;
}

// Keys that appendSection does not print as sections. The title and the summary are among them
// because summaryMarkdown writes those itself.
const QSet<QString>& skippedSectionKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("title"), QStringLiteral("summary"), QStringLiteral("sentiment"),
        QStringLiteral("question"), QStringLiteral("type"), QStringLiteral("_type"),
        QStringLiteral("_captureTemplate"), QStringLiteral("model"), QStringLiteral("fallbackField"),
    };
    return keys;
}

// The parameters are taken by value because the coroutine can be suspended while the row is read,
// and a reference to a caller's temporary could dangle by then. The lambda copies the id for the
// same reason. No database, a failed read and an unknown id all give none.
QCoro::Task<std::optional<Content>> content(QString memoryId, std::shared_ptr<AppDatabase> database)
{
    if (!database)
        co_return std::nullopt;
    std::optional<TranscriptRecord> row;
    try {
        auto read = [memoryId](SQLite::Database& db) { return readShareRow(db, memoryId); };
        row = co_await database->dbQueue()->readAsync(std::move(read));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!row)
        co_return std::nullopt;
    co_return content(*row);
}

Content content(const TranscriptRecord& record)
{
    Content built;
    built.title = record.editedName ? *record.editedName : record.name.value_or(QStringLiteral("Memory"));
    built.linkURL = linkURL(record.id);
    // Starts as an empty object, so a row without usable minutes still gets a title and the
    // fallback summary.
    json::Json minutes = json::Json::object();
    const json::Json meeting = parsedShareJSON(record.meeting);
    if (const json::Json* found = shareMember(meeting, "minutes"); found && found->is_object())
        minutes = *found;
    built.summaryMarkdown = summaryMarkdown(minutes, built.title, record.summary, captureTemplateOf(record, minutes));
    // Both transcripts are made from this one list, so they hold the same speakers and texts.
    const std::vector<Segment> pieces = segments(record);
    built.transcriptPlain = plainTranscript(pieces);
    built.transcriptVTT = webVTT(pieces);
    return built;
}

// The order is title, summary, key points, the template's sections, then the remaining keys
// sorted. With "quick-capture" and minutes holding "budget", "followUp" and "actionItems", the
// action items come first, then the follow-up, then the budget.
QString summaryMarkdown(const json::Json& minutes, const QString& title, const std::optional<QString>& fallbackSummary,
                        const std::optional<QString>& captureTemplate)
{
    QStringList sections{QStringLiteral("# ") + title + u'\n'};
    QString summary;
    if (const json::Json* text = shareMember(minutes, "summary"); text && text->is_string())
        summary = shareString(*text).trimmed();
    // A summary in the minutes that is blank or not a string gives way to the row's own.
    if (summary.isEmpty() && fallbackSummary)
        summary = fallbackSummary->trimmed();
    if (!summary.isEmpty())
        sections << QStringLiteral("## Summary\n") + summary + u'\n';

    QSet<QString> seen;
    // Key points come before the template's sections whatever the template says, and are numbered
    // even when they are a single string. Marking the key as seen keeps the two loops below from
    // printing it again.
    if (const std::optional<QStringList> points = stringItems(shareMember(minutes, "mainPoints"))) {
        seen.insert(QStringLiteral("mainPoints"));
        sections << QStringLiteral("## Key Points\n") + numberedList(*points) + u'\n';
    }
    if (captureTemplate) {
        if (const auto keys = sectionTemplates().find(*captureTemplate); keys != sectionTemplates().end()) {
            for (const QString& key : keys->second)
                appendSection(key, seen, minutes, sections);
        }
    }
    if (minutes.is_object()) {
        // UTF-8 byte order is code point order.
        std::vector<std::string> keys;
        for (const auto& member : minutes.items())
            keys.push_back(member.key());
        // Sorting makes the output independent of the order in the JSON. Capitals sort before
        // small letters, so "Zeta" precedes "agenda".
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys)
            appendSection(QString::fromStdString(key), seen, minutes, sections);
    }
    // A section ends with a line break and the join adds another, which gives the empty line
    // Markdown expects between blocks. The trim removes the one left at the end.
    return sections.join(u'\n').trimmed();
}

// Accepts a string or an array and keeps the texts that are not blank: ["a", 3, " "] gives just
// "a". An empty result becomes none, so callers need no second test before printing a heading.
std::optional<QStringList> stringItems(const json::Json* value)
{
    if (!value)
        return std::nullopt;
    QStringList items;
    if (value->is_string()) {
        items << shareString(*value).trimmed();
    } else if (value->is_array()) {
        for (const json::Json& element : *value) {
            if (element.is_string())
                items << shareString(element).trimmed();
        }
    }
    // A null QString equals an empty one, so this removes the items that trimming left empty.
    items.removeAll(QString());
    if (items.isEmpty())
        return std::nullopt;
    return items;
}

// Only ASCII letters and digits mark a word's start here: "éA" stays one word.
QString headingText(const QString& key)
{
    // Splits where a small letter or digit meets a capital: "relatedTopics" becomes "related
    // Topics" and "q3Goals" becomes "q3 Goals". A run of capitals such as "API" stays together.
    static const QRegularExpression caseChange(QStringLiteral("([a-z0-9])([A-Z])"));
    static const QRegularExpression joiners(QStringLiteral("[_-]+"));
    QString spaced = key;
    spaced.replace(caseChange, QStringLiteral("\\1 \\2")).replace(joiners, QStringLiteral(" "));
    return wordsWithCapitalInitials(spaced);
}

// Prefers the structured output. If that is missing, empty or holds anything but objects, it takes
// the plain lines: the edited ones when present, else the raw ones. One element of the wrong type
// rejects its whole array.
std::vector<Segment> segments(const TranscriptRecord& record)
{
    const json::Json output = parsedShareJSON(record.output);
    // all_of is true for an empty array, so without the empty test an empty output would hide the
    // plain lines.
    if (output.is_array() && !output.empty()
        && std::all_of(output.begin(), output.end(), [](const json::Json& each) { return each.is_object(); })) {
        std::vector<Segment> pieces;
        for (const json::Json& object : output)
            pieces.push_back(segment(object));
        return pieces;
    }
    const json::Json lines = parsedShareJSON(record.editedOutput ? record.editedOutput : record.rawOutput);
    if (!lines.is_array()
        || !std::all_of(lines.begin(), lines.end(), [](const json::Json& each) { return each.is_string(); }))
        return {};
    std::vector<Segment> pieces;
    for (const json::Json& line : lines) {
        const QString text = shareString(line).trimmed();
        // Plain lines get no speaker and zero times; the empty speaker makes plainTranscript print
        // the text without a prefix.
        if (!text.isEmpty())
            pieces.push_back({QString(), 0, 0, text});
    }
    return pieces;
}

// A field that is missing or of the wrong type keeps the default of Segment, so a damaged object
// still yields a piece.
Segment segment(const json::Json& object)
{
    Segment piece;
    if (const json::Json* speaker = shareMember(object, "speaker"); speaker && speaker->is_string())
        piece.speaker = speakerName(shareString(*speaker));
    if (const json::Json* start = shareMember(object, "startSeconds"); start && start->is_number())
        piece.start = start->get<double>();
    if (const json::Json* end = shareMember(object, "endSeconds"); end && end->is_number())
        piece.end = end->get<double>();
    if (const json::Json* text = shareMember(object, "text"); text && text->is_string())
        piece.text = shareString(*text);
    return piece;
}

// Understands both the channel names and the labels "you" and "other". Other names are shown with
// capital initials, and no speaker gives an empty name, which the transcripts print without a
// prefix.
QString speakerName(const std::optional<QString>& speaker)
{
    if (!speaker)
        return {};
    if (*speaker == u"mic" || *speaker == u"you")
        return QStringLiteral("You");
    if (*speaker == u"sys" || *speaker == u"other")
        return QStringLiteral("Other");
    return capitalisedWords(*speaker);
}

QString webVTT(const std::vector<Segment>& segments)
{
    if (segments.empty())
        return {};
    // The empty string puts a blank line after the header, which the format needs before the first
    // cue.
    QStringList lines{QStringLiteral("WEBVTT"), QString()};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& piece = segments[i];
        QStringList text = cueLines(piece.text);
        // A skipped segment still uses up its number: if the second of three has no text, the cues
        // are numbered 1 and 3.
        if (text.isEmpty())
            continue;
        // The name is added after cueLines has run, so it needs its own escaping. It goes on the
        // first line only, as in "[You] Hello".
        if (!piece.speaker.isEmpty())
            text.front() = u'[' + escapedCueText(piece.speaker) + QStringLiteral("] ") + text.front();
        lines << QString::number(i + 1);
        lines << vttTimestamp(piece.start) + QStringLiteral(" --> ") + vttTimestamp(piece.end);
        lines << text;
        // Becomes the blank line that ends the cue; without it the next number would be read as
        // caption text.
        lines << QString();
    }
    return lines.join(u'\n');
}

// 3661.5 seconds become 3661500 ms and print as "01:01:01.500". Negative and NaN times count as 0,
// and hours above 99 simply take more digits.
QString vttTimestamp(double seconds)
{
    constexpr double largest = double(std::numeric_limits<qint64>::max());
    // Rounding comes before the split into units, so a carry reaches the minutes: 59.9996 gives
    // 60000 ms and "00:01:00.000", not a seconds field of 60.
    const double milliseconds = std::isnan(seconds) || seconds < 0 ? 0 : std::round(seconds * 1000);
    // largest rounds up to 2^63 as a double, so >= catches infinity and whatever qint64 cannot
    // hold. Converting such a value directly would be undefined.
    const qint64 ms = milliseconds >= largest ? std::numeric_limits<qint64>::max() : qint64(milliseconds);
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", ms / 3'600'000, ms % 3'600'000 / 60'000,
                             ms % 60'000 / 1000, ms % 1000);
}

// Falls back to the server's base address when the id cannot be made into a valid link, whether
// that shows as a URLError or as an invalid QUrl.
QUrl linkURL(const QString& memoryId)
{
    const QUrl base = server_environment::currentBaseURL();
    try {
        const QUrl link(base.toString() + QStringLiteral("/app/docs/") + APIClient::pathSegment(memoryId),
                        QUrl::StrictMode);
        if (link.isValid())
            return link;
    } catch (const URLError&) {
    }
    return base;
}

} // namespace keldra::MacMemoryShareHelper
