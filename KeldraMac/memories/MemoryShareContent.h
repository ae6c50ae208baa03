#pragma once

#include "core/JsonFwd.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class AppDatabase;
struct TranscriptRecord;

// The texts a memory is shared as, all made from its local row: nothing is asked of the backend.
namespace MacMemoryShareHelper {

struct Content {
    // The user's rename (even an empty one), else the recording's name, else "Memory".
    QString title;
    // "# title", the summary, then the minutes' sections.
    QString summaryMarkdown;
    // "Speaker: text" paragraphs; empty without segments.
    QString transcriptPlain;
    // A WebVTT document; empty without segments.
    QString transcriptVTT;
    // The memory in the web application.
    QUrl linkURL;

    bool operator==(const Content&) const = default;
};

struct Segment {
    QString speaker;
    double start = 0;
    double end = 0;
    QString text;

    bool operator==(const Segment&) const = default;
};

// Capture template id → the minutes keys written first, in order.
const std::map<QString, QStringList>& sectionTemplates();
// Minutes key → its heading where the key alone would read badly.
const std::map<QString, QString>& sectionHeadings();
// Minutes keys that are never a section.
const QSet<QString>& skippedSectionKeys();

// Reads the memory's row and builds its texts; none without a database, without a row or when
// the read fails.
QCoro::Task<std::optional<Content>> content(QString memoryId, std::shared_ptr<AppDatabase> database);
// The texts of one row.
Content content(const TranscriptRecord& record);

// The Markdown summary document; the minutes are an object (anything else counts as none).
QString summaryMarkdown(const json::Json& minutes, const QString& title, const std::optional<QString>& fallbackSummary,
                        const std::optional<QString>& captureTemplate);
// The non-blank, trimmed texts of one minutes value (a string or a list); none when there are none.
std::optional<QStringList> stringItems(const json::Json* value);
// "nextSteps" → "Next Steps", "open_questions" → "Open Questions".
QString headingText(const QString& key);

std::vector<Segment> segments(const TranscriptRecord& record);
Segment segment(const json::Json& object);
// "mic"/"you" → "You", "sys"/"other" → "Other", anything else capitalised word by word.
QString speakerName(const std::optional<QString>& speaker);

// The segments with text as WebVTT cues, numbered by their place among all segments. Cue text is
// escaped ("&", "<", ">") and keeps no blank line, so no text can end a cue or forge a timing.
QString webVTT(const std::vector<Segment>& segments);
// "HH:MM:SS.mmm"; negative or NaN is 0, too large for 64-bit milliseconds is clamped.
QString vttTimestamp(double seconds);

// The base URL, "/app/docs/" and the id as one path segment; the base URL alone for an id that
// cannot be a segment ("", "." or "..").
QUrl linkURL(const QString& memoryId);

} // namespace MacMemoryShareHelper

} // namespace keldra
