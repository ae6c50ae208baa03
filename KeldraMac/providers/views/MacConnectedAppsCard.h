#pragma once

#include "app/MacViewEnvironment.h"
#include "providers/IntegrationService.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <set>

namespace keldra {

class MacSettingsCard;

// The "CONNECTED APPS" card: Google and Linear, each connected through the browser, with the
// wait for the connection to show (the completion address or the backend's lists).
class MacConnectedAppsCard : public QWidget {
    Q_OBJECT

public:
    explicit MacConnectedAppsCard(MacViewEnvironment env, QWidget* parent = nullptr);

    const std::set<QString>& connectedProviders() const { return connectedProviders_; }
    const std::optional<QString>& connectError() const { return connectError_; }

    QCoro::Task<void> refreshConnections();
    // How long the wait sleeps after the attempt of that number.
    static std::chrono::milliseconds pauseAfterAttempt(int attempt);
    static constexpr int attempts = 60;

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Provider = IntegrationService::IntegrationProvider;

    // Rebuilds the content once the current event is done: a control's own signal may be what
    // asked, and rebuilding deletes that control.
    void scheduleRender();
    void render();
    void startConnect(QString appId, Provider provider);
    QCoro::Task<void> connectApp(QString appId, Provider provider);
    QCoro::Task<bool> waitForConnection(QString appId, Provider provider);

    MacViewEnvironment env_;
    MacSettingsCard* card_;
    std::set<QString> connectedProviders_;
    std::optional<QString> connectingProvider_;
    std::optional<QString> connectError_;
    bool renderPending_ = false;
};

} // namespace keldra
