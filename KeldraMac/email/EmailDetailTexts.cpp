/*
 * Chooses the wording and the offered action for an email's detail screen from the values passed
 * in, keeping no state between calls. Sentence and action come from separate functions, so a
 * caller showing a notice asks for both with the same email.
 */
#include "email/EmailDetailTexts.h"

#include "email/EmailLabels.h"
#include "search/EmailRecents.h"

#include <cmath>

namespace keldra::EmailDetailTexts {

QString subject(const QString& subject)
{
    return subject.isEmpty() ? QStringLiteral("(no subject)") : subject;
}

QString accountLine(const QString& externalUrl)
{
    const QString account = EmailRecents::accountEmail(externalUrl);
    return QStringLiteral("In ") + (account.isEmpty() ? QStringLiteral("your connected Gmail") : account);
}

std::optional<QString> copyNotice(const EmailDetail& detail)
{
    if (detail.origin == QLatin1String("gmail"))
        return std::nullopt;
    QString text = QStringLiteral("This is ");
    text += detail.origin == QLatin1String("keldraed_snapshot") ? QStringLiteral("a copy you saved in Keldra")
                                                                 : QStringLiteral("a copy Keldra indexed");
    // snapshotAt wins over fetchedAt; with neither, the sentence goes without a date.
    const std::optional<Timestamp> when = detail.snapshotAt ? detail.snapshotAt : detail.fetchedAt;
    if (when)
        text += QStringLiteral(" from ") + emailAbbreviatedDate(*when);
    text += QStringLiteral(", not the current message in Gmail.");
    if (detail.liveAccess && detail.liveAccess->problem)
        text += QLatin1Char(' ') + *detail.liveAccess->problem;
    return text;
}

NoticeAction copyNoticeAction(const EmailDetail& detail)
{
    if (!detail.liveAccess)
        return NoticeAction::none;
    if (detail.liveAccess->reconnect.value_or(false))
        return NoticeAction::reconnect;
    return detail.liveAccess->retryable.value_or(false) ? NoticeAction::tryAgain : NoticeAction::none;
}

QString conversationHeading(qint64 total)
{
    // The total includes the opened message, so 5 reads as 4 others, and 0 or less reads like 1.
    if (total <= 1)
        return QStringLiteral("This is the only message in its thread");
    return QStringLiteral("Other messages in this thread \u00B7 %1").arg(total - 1);
}

double titleScrollProgress(double offsetPlusInset)
{
    // Offsets up to 30 give 0 and those from 70 give 1. In between, 45 gives 0.375, which rounds
    // to 8 of 20 steps, so 0.4.
    const double v = (offsetPlusInset - 30) / 40;
    if (!(v > 0))
        return 0; // also NaN
    return std::round(std::min(v, 1.0) * 20) / 20;
}

QString unavailableMessage(const QString& reason)
{
    if (reason == QLatin1String("not_found"))
        return QStringLiteral("This email isn't in the account any more. It may have been deleted.");
    if (reason == QLatin1String("no_readable_body"))
        return QStringLiteral("This email has no text Keldra can show. It may be only images or attachments.");
    if (reason == QLatin1String("access"))
        return QStringLiteral("Keldra can't open this account right now.");
    // Every other reason, known or not, ends here.
    return QStringLiteral("Gmail didn't answer.");
}

bool snapshotIncomplete(const EmailUnavailable& unavailable)
{
    return unavailable.snapshot
        && (unavailable.snapshot->state == QLatin1String("ambiguous_revision")
            || unavailable.snapshot->state == QLatin1String("incomplete"));
}

NoticeAction unavailableAction(const EmailUnavailable& unavailable)
{
    if (unavailable.liveAccess.reconnect.value_or(false))
        return NoticeAction::reconnect;
    // A missing retryable counts as true here, while copyNoticeAction takes it as false. A message
    // that was not found offers no retry, but can still offer reconnecting.
    if (unavailable.liveAccess.retryable.value_or(true) && unavailable.reason != QLatin1String("not_found"))
        return NoticeAction::tryAgain;
    return NoticeAction::none;
}

} // namespace keldra::EmailDetailTexts
