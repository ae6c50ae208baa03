#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace keldra {

// The backend deployment the program talks to, and the base URL of every request.
enum class ServerEnvironment { localhost, webDev, alpha, production };

namespace server_environment {

// Every case, in the order of the list of all cases.
const std::vector<ServerEnvironment>& allCases();

// The base URL as stored: scheme and host only, no trailing "/".
QString rawValue(ServerEnvironment environment);
// Exact, case-sensitive match of the whole string.
std::optional<ServerEnvironment> fromRawValue(const QString& rawValue);
QUrl baseURL(ServerEnvironment environment);
QString label(ServerEnvironment environment);

// The user's choice: production unless "keldra_update_alpha" is on and a known raw value is
// stored under "keldra_server_environment".
ServerEnvironment current();
// Stores the choice, only while "keldra_update_alpha" is on.
void save(ServerEnvironment environment);

// "KELDRA_API_BASE_URL" from the process environment, then from the program's information keys.
std::optional<QUrl> environmentOverrideURL();
// Override, else the signed-in account's environment, else current(). Worked out on every call.
QUrl currentBaseURL();
// Override, else current(); the account's environment is ignored.
QUrl configuredBaseURL();

// The environment of the signed-in account; atomic, written on the main thread, read anywhere.
std::optional<ServerEnvironment> accountEnvironment();
void setAccountEnvironment(std::optional<ServerEnvironment> environment);

// "ai.keldraapp.mac", the scheme of the fixed sign-in redirect address.
const QString& oauthCallbackScheme();
inline constexpr const char* oauthCallbackURL = "ai.keldraapp.mac://oauth/callback";

} // namespace server_environment

// The one rule for server base-URL texts that are stored, bound or compared: white space trimmed at
// both ends, then every trailing "/" removed.
QString normalizedServer(const QString& server);

// The program's short version ("1.0.0" when absent) and build number ("1" when absent).
QString appShortVersion();
QString appBuildNumber();

} // namespace keldra
