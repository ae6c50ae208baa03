#pragma once

#include <QUrl>

#include <optional>

namespace keldra {

// Connections of outside providers through the backend's consent pages. What exists so far is the
// handling of the completion address the browser hands back. Main thread only.
class IntegrationService {
public:
    enum class IntegrationProvider { google, linear };

    static std::optional<IntegrationProvider> providerFromRawValue(const QString& raw);

    // The provider named by the latest completion address; readers clear it.
    static std::optional<IntegrationProvider> completedProvider;

    // True when the address is a completion address ("ai.keldraapp.mac://oauth/.../complete");
    // it then records the provider it names, when it names a known one, and announces the gate
    // return it carries on ActionGateReturns.
    static bool handleCallback(const QUrl& url);
};

} // namespace keldra
