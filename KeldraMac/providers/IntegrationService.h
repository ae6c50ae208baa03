#pragma once

#include "api/models/ActionGateReturn.h"
#include "core/WrittenURL.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// Why a connection did not start; screens stay silent on `cancelled` and show the description
// of the others.
class IntegrationError : public std::exception {
public:
    enum class Kind { failed, cancelled, invalidCallback };

    static IntegrationError failed(QString message) { return IntegrationError(Kind::failed, std::move(message)); }
    static IntegrationError cancelled() { return IntegrationError(Kind::cancelled, {}); }
    static IntegrationError invalidCallback() { return IntegrationError(Kind::invalidCallback, {}); }

    Kind kind() const { return kind_; }
    QString description() const;
    const char* what() const noexcept override { return "integration error"; }

private:
    IntegrationError(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    QString message_;
};

// Connections of outside providers through the backend's consent pages: their connect addresses,
// opened in the browser, and the completion address the browser hands back. Main thread only.
class IntegrationService {
public:
    enum class IntegrationProvider { google, linear };

    static std::optional<IntegrationProvider> providerFromRawValue(const QString& raw);

    // The provider named by the latest completion address; readers clear it.
    static std::optional<IntegrationProvider> completedProvider;

    // True when the address is a completion address ("ai.keldraapp.mac://oauth/.../complete", scheme
    // and host as written);
    // it then records the provider it names, when it names a known one, and announces the gate
    // return it carries on ActionGateReturns.
    static bool handleCallback(const WrittenURL& url);

    // The provider's browser connect page: for google "/calendar/redirect/google" with the calendar
    // and Gmail scopes, "mobile", the program's scheme and the access token; for linear the same
    // without scopes under "/tracker/linear/redirect". None when no address can be formed.
    static std::optional<QUrl> connectURL(IntegrationProvider provider, const QString& accessToken);
    // Opens a connect page in the browser through a one-time loopback redirect, so the token is on
    // no command line, after clearing the completed provider. False when nothing could be opened.
    static bool openConnect(const QUrl& page);
    // Both steps for a screen's Connect button: throws invalidCallback when no address can be
    // formed and failed("Could not open browser.") when the browser could not be asked.
    static void connect(IntegrationProvider provider, const QString& accessToken);

    // The provider connect page for an action's gate: the server's "/calendar/redirect/google" with
    // the scopes, the program's scheme, the access token and the resume token. None for a malformed
    // resume token or no scopes.
    static std::optional<QUrl> actionGateConnectURL(const QString& accessToken, const std::vector<QString>& scopes,
                                                    const QString& resume);
    // Opens that page in the browser through a one-time loopback redirect, so the token is on no
    // command line. None once the browser has it (the result comes back as a gate return); failed
    // when nothing could be opened.
    static std::optional<ActionGateReturn::Status> openActionConnect(const QString& accessToken,
                                                                     const std::vector<QString>& scopes,
                                                                     const QString& resume);

private:
    // The server's base address with the path and the query items in order, each value escaped
    // only where a query cannot hold it.
    static std::optional<QUrl> connectAddress(const QString& path, const std::vector<std::pair<const char*, QString>>& items);
};

} // namespace keldra
