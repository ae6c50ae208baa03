#pragma once

#include "core/ThreadLink.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;


// The program's notification registration and tap router. For now it keeps the hooks the
// application model installs and the taps that arrived before their hook; registering with the
// desktop's notification service and the backend joins it later. Main thread only.
class PushRegistration : public QObject {
    Q_OBJECT

public:
    // A tapped notification.
    struct Tap {
        std::optional<QString> route;
        std::optional<QString> category;
        std::optional<QString> action;
        QStringList payloadKeys;
        std::optional<QString> accountUserId;
        std::optional<QString> accountServer;

        bool operator==(const Tap&) const = default;
    };

    static PushRegistration& shared();

    // Takes the taps on the program's desktop notifications; registers no categories yet.
    void installNotificationCenter() { notificationCenterInstalled = true; }
    bool notificationCenterInstalled = false;

    // Whether notification permission was asked for in this process.
    bool asked = false;

    std::function<void()> showHome;
    std::function<void(ThreadLink)> openThread;
    std::optional<ThreadLink> pendingThread;
    std::function<void(QString)> openDraft;
    std::optional<QString> pendingDraftId;
    std::function<void(QString)> openImport;
    std::optional<QString> pendingImportId;
    std::function<QCoro::Task<bool>(QString userId, std::optional<QString> server)> switchAccount;
    std::optional<Tap> pendingAccountTap;

    // Keeps the client device tokens are registered through.
    void start(std::shared_ptr<APIClient> apiClient);
    // The desktop shows notifications without asking the user first.
    QCoro::Task<void> requestAuthorization();
    void handle(Tap tap);

signals:
    void tapReceived(const keldra::PushRegistration::Tap& tap);

private:
    std::shared_ptr<APIClient> apiClient_;
};

} // namespace keldra
