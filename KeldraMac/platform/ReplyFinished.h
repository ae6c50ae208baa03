#pragma once

#include "platform/NetworkAccess.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>

namespace keldra {

// Resumes once the reply has finished; at once when it already has or is gone.
inline QCoro::Task<void> untilFinished(QPointer<NetworkReply> reply)
{
    if (reply && !reply->transfer().isFinished())
        co_await qCoro(reply.data(), &NetworkReply::finished);
}

} // namespace keldra
