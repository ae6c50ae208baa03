/*
 * Turns digest entries into table rows, one method per kind of entry, and labels the times of
 * changes. Each method fills in its own texts, and finish() then adds the unread flag and the
 * click action. For owed, waiting and confirm entries the reason decides what else the row
 * carries: with one it may get a news callout, without one the thread's change list. Work and
 * stale rows ask for the list without looking at a reason. The builder keeps references to the
 * digest and the seen set, so both must outlive it.
 */
#include "home/DigestRows.h"

#include "api/models/DigestText.h"
#include "core/ServerDate.h"
#include "home/DigestDate.h"
#include "platform/DateFormatter.h"

namespace keldra {

namespace {

const QString threadPrefix = QStringLiteral("thread:");
constexpr std::size_t shownChanges = 3;

// Gives a row's key, such as "owed:0". It must be spelled like the keys from changeAnchors(),
// since changes() compares the two as text.
QString anchor(const char* key, std::size_t index)
{
    return QString::fromLatin1(key) + QLatin1Char(':') + QString::number(index);
}

std::optional<QString> present(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

QString changeTimeLabel(const QString& at, Timestamp now, const UserCalendar& calendar)
{
    const std::optional<Timestamp> when = parseServerDate(at);
    if (!when)
        return {};
    const QDate day = calendar.day(*when);
    const QDate today = calendar.day(now);
    if (day == today)
        return date_formatter::shortTime(*when, calendar.zone, calendar.locale);
    // Calendar days are compared, not spans of 24 hours: at 00:10, a change from 23:50 already
    // reads "Yesterday". A day after today falls through to the dated form below.
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return date_formatter::fromSkeleton(*when, QStringLiteral("EEE MMM d"), calendar.zone, calendar.locale);
}

DigestRowBuilder::DigestRowBuilder(const APIDailyDigest& digest, const std::set<QString>& seen, Timestamp now,
                                   UserCalendar calendar, OpenThread openThread)
    : digest_(digest)
    , seen_(seen)
    , now_(now)
    , calendar_(std::move(calendar))
    , openThread_(std::move(openThread))
    , anchors_(digest.changeAnchors())
{
}

void DigestRowBuilder::finish(DigestRow& row, const QString& threadRef, const QString& subject) const
{
    row.changesUnread = !seen_.contains(threadRef);
    // A bare prefix names no thread and gets no action. The callable and both texts are copied
    // into the lambda, so a click still works after the builder is gone. For "thread:42" the
    // callable receives the whole reference and the id "42".
    if (threadRef.startsWith(threadPrefix) && threadRef.size() > threadPrefix.size() && openThread_)
        row.action = [open = openThread_, threadRef, subject] { open(threadRef, threadRef.mid(threadPrefix.size()), subject); };
}

DigestRow DigestRowBuilder::owedRow(const APIDailyDigestSections::Owed& entry, std::size_t index) const
{
    DigestRow row;
    row.title = entry.title;
    row.detail = entry.threadSubject.isEmpty() ? std::nullopt : std::optional(entry.threadSubject);
    if (entry.due == QLatin1String("overdue"))
        row.badge = DigestRow::Badge{QStringLiteral("Overdue"), DigestRow::Badge::Tone::overdue};
    else if (entry.due == QLatin1String("today"))
        row.badge = DigestRow::Badge{QStringLiteral("Today"), DigestRow::Badge::Tone::today};
    row.trailing = DigestText::quietLabel(entry.reason);
    row.reason = entry.reason;
    row.news = news(entry.reason, entry.moved, entry.needed, entry.threadRef);
    // A row with a reason lists no changes, even when news() returned no callout.
    if (!entry.reason)
        row.changes = changes(anchor("owed", index), entry.threadRef);
    finish(row, entry.threadRef, entry.threadSubject);
    return row;
}

DigestRow DigestRowBuilder::waitingRow(const APIDailyDigestSections::Waiting& entry, std::size_t index) const
{
    DigestRow row;
    row.title = entry.threadSubject;
    row.detail = entry.nextStep;
    // Only 1 takes the singular, so 0 reads "0 days".
    if (entry.days)
        row.trailing = *entry.days == 1 ? QStringLiteral("1 day") : QString::number(*entry.days) + QStringLiteral(" days");
    row.reason = entry.reason;
    row.news = news(entry.reason, entry.moved, entry.needed, entry.threadRef);
    if (!entry.reason)
        row.changes = changes(anchor("waiting", index), entry.threadRef);
    finish(row, entry.threadRef, entry.threadSubject);
    return row;
}

DigestRow DigestRowBuilder::workRow(const APIDailyDigestSections::Work& entry, std::size_t index) const
{
    DigestRow row;
    row.title = entry.title;
    row.detail = entry.threadSubject;
    // Shipped wins over the counts: an entry at 3 of 5 that has shipped still shows a full bar.
    if (entry.shipped) {
        row.progress = 1.0;
        row.trailing = QStringLiteral("Finished");
    } else if (entry.progress) {
        const auto& progress = *entry.progress;
        // A total below 1 gives an empty bar instead of a division by zero or a negative share; 3
        // of 4 gives 0.75.
        row.progress = progress.total < 1 ? 0.0 : static_cast<double>(progress.done) / static_cast<double>(progress.total);
        row.trailing = QStringLiteral("%1 of %2").arg(progress.done).arg(progress.total);
    }
    row.changes = changes(anchor("work", index), entry.threadRef);
    finish(row, entry.threadRef, entry.threadSubject);
    return row;
}

DigestRow DigestRowBuilder::staleRow(const APIDailyDigestSections::Stale& entry, std::size_t index) const
{
    DigestRow row;
    row.title = entry.title;
    row.detail = entry.threadSubject;
    // shortLabel() returns an unreadable date unchanged, so the row then shows the raw text after
    // "Since".
    if (entry.lastMoved)
        row.trailing = QStringLiteral("Since ") + DigestDate::shortLabel(*entry.lastMoved);
    row.changes = changes(anchor("stale", index), entry.threadRef);
    finish(row, entry.threadRef, entry.threadSubject);
    return row;
}

DigestRow DigestRowBuilder::confirmRow(const APIDailyDigestSections::Confirm& entry, std::size_t index) const
{
    DigestRow row;
    // Any kind other than "shipped" is worded as a question about a link.
    row.title = entry.kind == QLatin1String("shipped") ? QStringLiteral("Is it done? ") + entry.title
                                                       : QStringLiteral("Link ") + entry.title + QLatin1Char('?');
    row.detail = entry.threadSubject;
    row.trailing = DigestText::quietLabel(entry.reason);
    row.reason = entry.reason;
    row.news = news(entry.reason, entry.moved, entry.needed, entry.threadRef);
    if (!entry.reason)
        row.changes = changes(anchor("confirm", index), entry.threadRef);
    finish(row, entry.threadRef, entry.threadSubject);
    return row;
}

std::optional<DigestNews> DigestRowBuilder::news(const std::optional<QString>& reason, const std::optional<QString>& moved,
                                                 const std::optional<QString>& needed, const QString& threadRef) const
{
    // A missing reason compares unequal and gives no callout. Empty texts count as missing here,
    // but once one of the two has content both are passed on as they came, so the other may still
    // be an empty string.
    if (reason != QStringLiteral("changed") || (!present(moved) && !present(needed)))
        return std::nullopt;
    DigestNews callout{moved, std::nullopt, needed};
    const auto& all = digest_.sections.changes;
    if (all && !all->empty()) {
        // The time is that of the first change in the thread's list; if it can't be read, the
        // callout stays and just has no time.
        if (const auto found = all->find(threadRef); found != all->end() && !found->second.empty())
            if (QString label = changeTimeLabel(found->second.front().at, now_, calendar_); !label.isEmpty())
                callout.movedTime = std::move(label);
    }
    return callout;
}

std::vector<APIDailyDigestSections::Change> DigestRowBuilder::changes(const QString& key, const QString& threadRef) const
{
    // The anchor names the one row that carries a thread's changes, so a thread found in several
    // sections shows them once. With the anchor "owed:0", a call for "work:2" gets nothing.
    const auto anchored = anchors_.find(threadRef);
    if (anchored == anchors_.end() || anchored->second != key || !digest_.sections.changes)
        return {};
    const auto found = digest_.sections.changes->find(threadRef);
    if (found == digest_.sections.changes->end())
        return {};
    const auto& list = found->second;
    // The count is capped at the list's length, so two changes give two, without reading past the
    // end, and five give the first three.
    return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), shownChanges))};
}

} // namespace keldra
