#pragma once

#include "core/DigestLink.h"
#include "core/ThreadLink.h"
#include "platform/UserNotificationCenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class PushChannel;
struct PushEvent;

// The program's pushes and desktop notifications: it registers the device's token with the backend
// once, shows each push as a desktop notification, turns a click into a route and opens it through
// the hooks the application model installs, switching accounts first when the push names another
// one. Routes that arrive before their hook are held until it is set. Categories registered while
// the program runs send their answers to their own handlers. Main thread only.
class PushRegistration : public QObject {
    Q_OBJECT

public:
    // What a notification opens.
    struct Route {
        enum class Kind { importDraft, draft, thread, digest, none };

        Kind kind = Kind::none;
        QString id; // the import's or the draft's
        ThreadLink thread;
        DigestLink digest;

        bool operator==(const Route&) const = default;

        // As the log entries name it: "import", "draft", "thread:" and the id, "digest", "none".
        QString name() const;
    };

    // A clicked notification.
    struct Tap {
        Route route;
        QString category;
        QString action;
        QString payloadKeys; // sorted, joined with ","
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
    // Gives a center the fixed and the local categories, and takes the answers to its notifications.
    void publishCategories(UserNotificationCenter& center);

    // Takes the desktop's notifications: the given center, or one on the session bus.
    void installDelegate(UserNotificationCenter* center = nullptr);
    UserNotificationCenter* notificationCenter() const { return center_; }

    // Keeps the client tokens are registered through and sends a token still waiting.
    void configure(std::shared_ptr<APIClient> apiClient);
    // The device's token: sent as lower-case hexadecimal.
    void didRegister(const QByteArray& deviceToken);
    // Sends the token unless the backend already took it in this run, whichever account is
    // signed in now; failures are silent and leave it waiting.
    QCoro::Task<void> registerToken(QString token);
    // The desktop shows notifications without asking; the installation token is registered.
    QCoro::Task<void> requestAuthorization();
    // Opens the push stream again for the account now signed in, once the token was taken.
    void accountChanged();

    std::shared_ptr<APIClient> apiClient;
    std::optional<QString> pendingToken;
    std::optional<QString> sentToken;
    // Where the installation token is kept; the data folder's file unless a test sets it.
    QString installationTokenPath;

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

    static Route route(const QVariantMap& userInfo, const QString& action);
    static Tap tap(const QVariantMap& userInfo, QString category, QString action);
    // A local category's answer, or the route opened in its account.
    void handle(Tap tap);
    // Opens the route in the current account, or holds it until its hook is set.
    void open(const Tap& tap);

    // Shows a push as a desktop notification (its body escaped: notification servers read markup);
    // a click on it is routed by its payload.
    void present(const PushEvent& event);
    // Pushes on screen whose payload a click still needs; one leaves with its notification.
    std::size_t shownPayloadCount() const { return presented_.size(); }
    PushChannel& channel() { return *channel_; }

private slots:
    void answer(const QString& requestIdentifier, const QString& categoryIdentifier, const QString& action);
    void forget(const QString& requestIdentifier);

private:
    PushRegistration();

    // The center it takes answers from; a test's own may go before the registration.
    QPointer<UserNotificationCenter> center_;
    PushChannel* channel_;
    // The payloads of the pushes on screen, by request identifier.
    std::map<QString, QVariantMap> presented_;
    quint64 presentedCount_ = 0;
};

} // namespace keldra
