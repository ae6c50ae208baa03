#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>

namespace keldra {

// Resumes once the reply has finished; at once when it already has or is gone. Awaited through
// QCoro's signals, so that no program loads QCoro's network library for it.
inline QCoro::Task<void> untilFinished(QPointer<QNetworkReply> reply)
{
    if (reply && !reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
}

} // namespace keldra
