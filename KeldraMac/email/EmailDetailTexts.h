#pragma once

#include "api/models/EmailDetail.h"
#include "api/models/EmailUnavailable.h"

#include <QString>

#include <optional>

namespace keldra {

// The sentences of the email detail screen, worked out from the email alone.
namespace EmailDetailTexts {

QString subject(const QString& subject);
// "In " + the account: the "authuser" of the Gmail address, else "your connected Gmail".
QString accountLine(const QString& externalUrl);
// Said of a copy that is not the live message; none for the live message.
std::optional<QString> copyNotice(const EmailDetail& detail);
// What the copy notice offers: reconnecting wins over trying again.
enum class NoticeAction { none, reconnect, tryAgain };
NoticeAction copyNoticeAction(const EmailDetail& detail);
QString conversationHeading(qint64 total);
// The title-scroll progress in steps of 0.05 from 0 to 1.
double titleScrollProgress(double offsetPlusInset);

QString unavailableMessage(const QString& reason);
bool snapshotIncomplete(const EmailUnavailable& unavailable);
NoticeAction unavailableAction(const EmailUnavailable& unavailable);

} // namespace EmailDetailTexts

} // namespace keldra
