/*
 * Builds a ThreadTrack from either of two sources, a stored record or a detail response, and
 * writes the date text both show. Each builder starts from a default track, copies the plain
 * fields, then has the shared helpers add the timestamp and the icon. What a builder leaves alone
 * keeps its default: the duration and speech address in both, and the section, workspace, headline
 * and counts of drafts and new mail in the detail one.
 */
#include "ThreadTrack.h"

#include "ThreadData.h"
#include "ThreadIconStyle.h"

#include "api/models/ThreadDetailResponse.h"
#include "core/ServerDate.h"
#include "platform/DateFormatter.h"
#include "storage/ThreadRecord.h"

namespace keldra {

namespace {

// A style is asked for even without an icon, so the three display fields get filled either way;
// hasChosenIcon follows the argument and not the style that came back.
void applyIcon(ThreadTrack& track, const std::optional<QString>& icon)
{
    ThreadIconStyle style = threadIconStyle(icon);
    track.iconName = std::move(style.iconName);
    track.iconColor = style.color;
    track.iconBackground = style.background;
    track.hasChosenIcon = icon.has_value();
}

// The row's own icon when the icon set has it, else the one its data names.
std::optional<QString> chosenIcon(const ThreadRecord& record, const std::optional<json::Json>& data)
{
    // A name the set lacks falls through to the data's icon. The trimmed form is both tested and
    // returned, so stray spaces never reach the style lookup.
    if (record.icon) {
        QString trimmed = record.icon->trimmed();
        if (isAvailableSymbol(trimmed))
            return trimmed;
    }
    return threadDataIcon(data);
}

QString formatted(Timestamp date, const char* pattern, const ThreadTrackCalendar& calendar)
{
    return date_formatter::format(date, QString::fromLatin1(pattern), calendar.zone, calendar.locale);
}

} // namespace

ThreadTrack ThreadTrack::fromRecord(const ThreadRecord& record, qint64 draftCount,
                                    const ThreadTrackCalendar& calendar)
{
    ThreadTrack track;
    track.id = record.id;
    track.title = record.subject;
    track.summary = record.summary.value_or(QString());
    track.memoryCount = record.messageCount;
    track.isFavorite = record.isFavorite;
    track.workspaceId = record.workspaceId;
    track.ttsStatus = record.ttsStatus;
    track.newEmailCount = record.newEmailCount;
    track.draftCount = draftCount;
    track.section =
        thread_list_section::fromRaw(record.listSection).value_or(ThreadListSection::other);

    // Parsed once here and shared by the headline and the icon.
    const std::optional<json::Json> data = threadDataObject(record.data);
    track.statusHeadline = threadStatusHeadline(data);
    const std::optional<Timestamp> created = parseServerDate(record.createdAt);
    // A creation time that does not parse is replaced by the clock's now, so the row reads "Today"
    // with the current time. ThreadTrackCache marks such rows and makes them again on its next
    // read.
    track.timestamp = threadTrackTimestamp(created.value_or(calendar.clock->now()), calendar);
    applyIcon(track, chosenIcon(record, data));
    return track;
}

ThreadTrack ThreadTrack::fromDetail(const ThreadDetailResponse& detail,
                                    const ThreadTrackCalendar& calendar)
{
    ThreadTrack track;
    track.id = detail.id;
    track.title = detail.subject;
    track.summary = detail.summary.value_or(QString());
    track.memoryCount = detail.memoryCount;
    track.isFavorite = detail.isFavorite;
    track.ttsStatus = detail.ttsStatus;
    track.timestamp = threadTrackTimestamp(detail.createdAt, calendar);
    applyIcon(track, std::nullopt);
    return track;
}

QString threadTrackTimestamp(const std::optional<Timestamp>& date,
                             const ThreadTrackCalendar& calendar)
{
    if (!date)
        return QString();
    // Both dates move to the calendar's zone before their days are compared. In a zone one hour
    // ahead of UTC, 23:30 UTC on March 4 is 00:30 on March 5, and reads "Today · 12:30 AM" while
    // March 5 lasts there.
    const QDateTime local = timestamp::toQDateTime(*date).toTimeZone(calendar.zone);
    const QDate today = timestamp::toQDateTime(calendar.clock->now()).toTimeZone(calendar.zone).date();
    if (local.date() == today)
        return QStringLiteral("Today · ") + formatted(*date, "h:mm a", calendar);
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday · ") + formatted(*date, "h:mm a", calendar);
    // Older dates and dates after today both end here, without a year.
    return formatted(*date, "MMM d", calendar);
}

} // namespace keldra
