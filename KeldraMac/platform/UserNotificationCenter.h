#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// The desktop's notifications, through org.freedesktop.Notifications on the session bus. A request
// identifier names one notification: posting under it again replaces the one on screen. The
// notification's own click arrives as the action "default". Main thread only.
class UserNotificationCenter : public QObject {
    Q_OBJECT

public:
    struct Action {
        QString identifier;
        QString title;
    };

    // The actions a notification of the category offers.
    struct Category {
        QString identifier;
        std::vector<Action> actions;
    };

    struct Request {
        QString identifier;
        QString categoryIdentifier;
        QString title;
        QString body;
        bool playsSound = true;
    };

    static constexpr const char* defaultActionIdentifier = "default";

    explicit UserNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Replaces the known categories: a request offers the actions of its category, none for an
    // unknown one.
    void setNotificationCategories(std::vector<Category> categories);

    // Shows the request without waiting for the desktop; done, if given, hears whether it was
    // shown, or the error's text.
    void add(const Request& request, std::function<void(std::optional<QString> error)> done = {});
    // Closes the notification shown under the identifier, if any.
    void remove(const QString& identifier);

    // The arguments of the Notify call a request with its category's actions becomes, in order.
    static QVariantList notifyArguments(const Request& request, const std::vector<Action>& actions, quint32 replacesId);

signals:
    void actionInvoked(const QString& requestIdentifier, const QString& categoryIdentifier, const QString& action);
    // The notification left the screen: dismissed, expired or closed.
    void closed(const QString& requestIdentifier);

private slots:
    void onActionInvoked(quint32 id, const QString& action);
    void onClosed(quint32 id, quint32 reason);

private:
    QDBusConnection bus_;
    void close(quint32 id);

    std::map<QString, std::vector<Action>> categoryActions_;
    // Shown notifications: request identifier to the server's id and the category.
    std::map<QString, std::pair<quint32, QString>> shown_;
    // Requests on their way to the desktop, and whether they were removed meanwhile.
    std::map<QString, bool> pending_;
};

} // namespace keldra
