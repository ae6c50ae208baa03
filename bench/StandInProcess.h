#pragma once

// The stand-in backend as a program of its own (the keldra-devserver executable, KELDRA_DEVSERVER_PATH),
// so that a bench's own process holds the client alone, and the token it accepts.

#include "api/TokenProvider.h"

#include <QProcess>
#include <QString>

namespace keldra::bench {

inline constexpr char standInToken[] = "bench-token";

class StandInTokens final : public TokenProvider {
public:
    QCoro::Task<QString> validAccessToken() override { co_return QString::fromLatin1(standInToken); }
    QCoro::Task<QString> refreshAfterUnauthorized() override { co_return QString::fromLatin1(standInToken); }
    QCoro::Task<void> signalAuthFailure() override { co_return; }
};

// Starts the stand-in on a free port and returns its address, or an empty string.
inline QString startStandIn(QProcess& process, const QString& dataFolder)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(KELDRA_DEVSERVER_PATH),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFolder,
                   QStringLiteral("--token"), QString::fromLatin1(standInToken)});
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(30000))
        output += process.readAllStandardOutput();
    const QByteArray prefix = "listening on ";
    if (!output.startsWith(prefix))
        return {};
    return QString::fromUtf8(output.mid(prefix.size()).trimmed());
}

} // namespace keldra::bench
