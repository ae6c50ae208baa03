#include "SafeDecode.h"

#include "core/Console.h"
#include "logging/RemoteLog.h"

#include <QThreadPool>

namespace keldra {

void SafeDecode::report(const QString& text)
{
    printLine(lcApi, QtWarningMsg, text);
    if (auto remote = RemoteLog::current()) {
        QThreadPool::globalInstance()->start([remote = std::move(remote), text] {
            remote->log(RemoteLog::Level::error, text, QStringLiteral("SafeDecode"), std::nullopt);
        });
    }
}

} // namespace keldra
