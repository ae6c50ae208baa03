#pragma once

#include "core/ThreadLink.h"
#include "platform/UserNotificationCenter.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// The program's notification registration and tap router. It keeps the hooks the application
// model installs and the taps that arrived before their hook, and the notification categories:
// its own fixed ones and those other parts register while the program runs, whose answers go to
// their handlers. Registering devices with the backend joins it later. Main thread only.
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

    // A category registered while the program runs, with the handler of its answers (the action's
    // identifier; "default" for a click on the notification itself).
    struct LocalCategory {
        UserNotificationCenter::Category category;
        std::function<void(QString action)> handle;
    };

    static PushRegistration& shared();

    // The program's own categories, the same in every run.
    static const std::vector<UserNotificationCenter::Category>& fixedCategories();
    // By category identifier; writing an entry replaces the earlier one.
    std::map<QString, LocalCategory> localCategories;
    // Gives the center the fixed and the local categories, and takes the answers to its
    // notifications of a local category.
    void publishCategories(UserNotificationCenter& center);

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

private slots:
    void answer(const QString& requestIdentifier, const QString& categoryIdentifier, const QString& action);

private:
    std::shared_ptr<APIClient> apiClient_;
};

} // namespace keldra
