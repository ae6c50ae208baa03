#include "codebase/ServiceEnvironment.h"

#include <QProcessEnvironment>

#include <array>

namespace keldra {

std::map<QString, QString> sanitizedEnvironment(const std::map<QString, QString>& environment)
{
    static const std::array<QString, 15> allowed{
        QStringLiteral("HOME"), QStringLiteral("USER"), QStringLiteral("LOGNAME"), QStringLiteral("TMPDIR"),
        QStringLiteral("LANG"), QStringLiteral("LC_ALL"), QStringLiteral("LC_CTYPE"), QStringLiteral("CODEX_HOME"),
        QStringLiteral("HTTPS_PROXY"), QStringLiteral("HTTP_PROXY"), QStringLiteral("NO_PROXY"),
        QStringLiteral("https_proxy"), QStringLiteral("http_proxy"), QStringLiteral("no_proxy"),
        QStringLiteral("SSL_CERT_FILE")};
    std::map<QString, QString> kept;
    for (const QString& name : allowed) {
        if (const auto found = environment.find(name); found != environment.end())
            kept.insert(*found);
    }
    return kept;
}

std::map<QString, QString> processEnvironment()
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    std::map<QString, QString> environment;
    for (const QString& name : system.keys())
        environment.emplace(name, system.value(name));
    return environment;
}

} // namespace keldra
