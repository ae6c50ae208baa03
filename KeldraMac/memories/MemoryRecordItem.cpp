/*
 * Builds the list's memory items from local transcript rows. memoryItem copies the plain fields
 * and derives the rest: the title comes from resolvedMemoryTitle, which is given the minutes'
 * title from minutesTitle, and the length from memoryDurationSeconds. Fields that cannot be read
 * are replaced or left out, so one bad column does not cost the whole item.
 */
#include "memories/MemoryRecordItem.h"

#include "core/MarkdownPreview.h"

#include "app/MemoryTypeContextPack.h"
#include "core/Graphemes.h"
#include "core/ServerDate.h"
#include "core/SpacesAndTabs.h"
#include "storage/TranscriptRecord.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace keldra {


QString resolvedMemoryTitle(const std::optional<QString>& editedName, const std::optional<QString>& name,
                            const std::optional<QString>& meetingTitle, const QString& fallback)
{
    // The order of this list is the precedence, and it differs from the parameter order: the
    // meeting title comes before the name. A blank edited name, a meeting title "Plan" and a name
    // "Call" give "Plan".
    for (const std::optional<QString>& candidate : {editedName, meetingTitle, name, std::optional<QString>(fallback)}) {
        if (!candidate)
            continue;
        QString trimmed = candidate->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

std::optional<QString> minutesTitle(const std::optional<QString>& meeting)
{
    if (!meeting)
        return std::nullopt;
    const nlohmann::json parsed = nlohmann::json::parse(meeting->toStdString(), nullptr, false);
    // Also turns down text that does not parse, since a discarded value is not an object.
    if (!parsed.is_object())
        return std::nullopt;
    const auto minutes = parsed.find("minutes");
    if (minutes == parsed.end() || !minutes->is_object())
        return std::nullopt;
    const auto title = minutes->find("title");
    if (title == minutes->end() || !title->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(title->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

MemoryItem memoryItem(const TranscriptRecord& record, Timestamp now)
{
    MemoryItem item;
    item.id = record.id;
    item.captureType = record.captureType;
    item.workspaceId = record.workspaceId;
    item.status = record.status;
    item.isFavorite = record.isFavorite;
    item.type = memory_type::fromCaptureType(record.captureType);
    item.title = resolvedMemoryTitle(record.editedName, record.name, minutesTitle(record.meeting),
                                     QStringLiteral("Untitled"));
    item.snippet = markdownPreview(record.summary, record.userNotes, 200);
    // updatedAt stands in only for an absent date; a date that is present but unreadable becomes
    // now.
    const QString& date = record.date ? *record.date : record.updatedAt;
    item.updatedAt = parseServerDate(date).value_or(now);
    item.durationSeconds = memoryDurationSeconds(record.duration);
    // Items from local rows count as read, so memoryRowContent shows no unread dot for them.
    item.isRead = true;
    return item;
}

std::optional<qint64> memoryDurationSeconds(const std::optional<double>& duration)
{
    if (!duration || !std::isfinite(*duration))
        return std::nullopt;
    const double whole = std::trunc(*duration);
    // The largest qint64 has no exact double and rounds up to 2^63, which no longer fits, hence
    // >=. The smallest is exactly -2^63 and does fit, hence <.
    if (whole < static_cast<double>(std::numeric_limits<qint64>::min())
        || whole >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(whole);
}

} // namespace keldra
