/*
 * Works out which server requests go to from three layers: an override by variable or bundle key,
 * the account's environment held in one atomic, and the choice stored in Defaults.
 * currentBaseURL() and currentBaseURLText() walk these layers in the same order, so a change to
 * one belongs in the other too; configuredBaseURL() skips the account. The choice is stored as its
 * rawValue() text, so a changed base URL no longer matches what was stored earlier.
 */
#include "ServerEnvironment.h"

#include "core/BundleInfo.h"
#include "core/ServerBaseURLText.h"
#include "core/Defaults.h"

#include "BundleInfoValues.h"

#include <atomic>

namespace keldra {

namespace {

const QString alphaKey = QStringLiteral("keldra_update_alpha");
const QString environmentKey = QStringLiteral("keldra_server_environment");
constexpr char overrideName[] = "KELDRA_API_BASE_URL";

// The account's environment as its enum value, or noEnvironment; read on every request from any thread.
constexpr int noEnvironment = -1;
// -1 can stand for "none" because the enumerators count up from 0.
std::atomic<int> accountEnvironmentCell{noEnvironment};

std::optional<QUrl> parseOverride(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it, so a bad override counts as
    // absent and the next source is asked.
    QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// The override's text as written, when it is a URL.
std::optional<QString> environmentOverrideText()
{
    if (qEnvironmentVariableIsSet(overrideName)) {
        const QString value = qEnvironmentVariable(overrideName);
        // A variable that is set but unusable does not end the search: the bundle key is still
        // tried.
        if (parseOverride(value))
            return value;
    }
    const std::optional<QString> value = BundleInfo::shared().string(QString::fromLatin1(overrideName));
    if (value && parseOverride(*value))
        return value;
    return std::nullopt;
}

QString bundleString(const QString& key, const QString& fallback)
{
    // The fallback replaces only a missing value; an empty string that is returned is passed on.
    return BundleInfo::shared().string(key).value_or(fallback);
}

} // namespace

namespace server_environment {

const std::vector<ServerEnvironment>& allCases()
{
    static const std::vector<ServerEnvironment> cases{ServerEnvironment::localhost, ServerEnvironment::webDev,
                                                      ServerEnvironment::alpha, ServerEnvironment::production};
    return cases;
}

QString rawValue(ServerEnvironment environment)
{
    switch (environment) {
    case ServerEnvironment::localhost:
        return QStringLiteral("http://localhost:3000");
    case ServerEnvironment::webDev:
        return QString::fromUtf8(bundle::webDevBaseURL);
    case ServerEnvironment::alpha:
        return QString::fromUtf8(bundle::alphaBaseURL);
    case ServerEnvironment::production:
        // Leaves the switch so that the final return also covers a value outside the enumerators.
        break;
    }
    return QString::fromUtf8(bundle::productionBaseURL);
}

std::optional<ServerEnvironment> fromRawValue(const QString& value)
{
    for (const ServerEnvironment environment : allCases()) {
        if (rawValue(environment) == value)
            return environment;
    }
    return std::nullopt;
}

QUrl baseURL(ServerEnvironment environment)
{
    return QUrl(rawValue(environment));
}

QString label(ServerEnvironment environment)
{
    switch (environment) {
    case ServerEnvironment::localhost:
        return QStringLiteral("localhost:3000");
    case ServerEnvironment::webDev:
        return QStringLiteral("web-dev");
    case ServerEnvironment::alpha:
        return QStringLiteral("alpha");
    case ServerEnvironment::production:
        break;
    }
    return QStringLiteral("production");
}

ServerEnvironment current()
{
    const Defaults& defaults = Defaults::shared();
    // With the switch off a stored choice is ignored but not erased, so it applies again once the
    // switch is back on.
    if (!defaults.boolValue(alphaKey))
        return ServerEnvironment::production;
    const std::optional<QString> stored = defaults.string(environmentKey);
    if (!stored)
        return ServerEnvironment::production;
    // Text that matches no known base URL falls back to production rather than failing.
    return fromRawValue(*stored).value_or(ServerEnvironment::production);
}

void save(ServerEnvironment environment)
{
    Defaults& defaults = Defaults::shared();
    if (defaults.boolValue(alphaKey))
        defaults.setString(environmentKey, rawValue(environment));
}

std::optional<QUrl> environmentOverrideURL()
{
    if (const std::optional<QString> text = environmentOverrideText())
        return parseOverride(*text);
    return std::nullopt;
}

QUrl currentBaseURL()
{
    if (auto url = environmentOverrideURL())
        return *url;
    if (const auto environment = accountEnvironment())
        return baseURL(*environment);
    return baseURL(current());
}

QString currentBaseURLText()
{
    if (std::optional<QString> text = environmentOverrideText())
        return *std::move(text);
    if (const auto environment = accountEnvironment())
        return rawValue(*environment);
    return rawValue(current());
}

QUrl configuredBaseURL()
{
    if (auto url = environmentOverrideURL())
        return *url;
    return baseURL(current());
}

std::optional<ServerEnvironment> accountEnvironment()
{
    const int value = accountEnvironmentCell.load(std::memory_order_acquire);
    if (value == noEnvironment)
        return std::nullopt;
    // The cast is sound because setAccountEnvironment() is the cell's only writer and stores an
    // enumerator's value or noEnvironment.
    return static_cast<ServerEnvironment>(value);
}

void setAccountEnvironment(std::optional<ServerEnvironment> environment)
{
    // The release store pairs with the acquire load in accountEnvironment(): a thread that sees
    // the new value also sees what was written before it.
    accountEnvironmentCell.store(environment ? static_cast<int>(*environment) : noEnvironment,
                                 std::memory_order_release);
}

const QString& oauthCallbackScheme()
{
    // Taken from the redirect address itself, so the two cannot drift apart; worked out once, on
    // first use.
    static const QString scheme = QUrl(QString::fromUtf8(oauthCallbackURL)).scheme();
    return scheme;
}

} // namespace server_environment

QString normalizedServer(const QString& server)
{
    QString text = server.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString appShortVersion()
{
    return bundleString(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0"));
}

QString appBuildNumber()
{
    return bundleString(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
}

} // namespace keldra
