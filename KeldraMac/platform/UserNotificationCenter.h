#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

class BusNameOwner;

// The desktop's notifications, through org.freedesktop.Notifications on the session bus. A request
// identifier names one notification: posting under it again replaces the one on screen. The
// notification's own click arrives as the action "default". Servers that show no buttons say so
// in their capabilities, asked once per process that owns the server's name. Main thread only.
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

    // Asks the server whether it shows actions, unless the process that owns its name now already
    // answered; a server the bus can start is started by the question. Asked again, without a call
    // of this, whenever another process takes the name.
    void askCapabilities();
    // The server answered that it shows a notification's actions as buttons; false until it
    // answered, and while no server runs.
    bool showsActions() const { return showsActions_; }

    // The arguments of the Notify call a request with its category's actions becomes, in order.
    static QVariantList notifyArguments(const Request& request, const std::vector<Action>& actions, quint32 replacesId);

signals:
    void actionInvoked(QString requestIdentifier, QString categoryIdentifier, QString action);
    // The notification left the screen: dismissed, expired or closed.
    void closed(QString requestIdentifier);
    void showsActionsChanged();

private slots:
    void onActionInvoked(quint32 id, const QString& action, const QDBusMessage& message);
    void onClosed(quint32 id, quint32 reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& newOwner);

private:
    QDBusConnection bus_;
    BusNameOwner* server_ = nullptr;
    void close(quint32 id);
    void setShowsActions(bool showsActions);

    std::map<QString, std::vector<Action>> categoryActions_;
    // Shown notifications: request identifier to the server's id and the category.
    std::map<QString, std::pair<quint32, QString>> shown_;
    // Requests on their way to the desktop, and whether they were removed meanwhile.
    std::map<QString, bool> pending_;
    // Capabilities: asked at all; the owner whose answer showsActions_ holds (empty: none yet); a
    // count of owner changes, which makes an earlier owner's answer stale; the question in flight.
    bool capabilitiesAsked_ = false;
    QString answeredOwner_;
    quint64 ownerGeneration_ = 0;
    std::optional<quint64> askingGeneration_;
    bool showsActions_ = false;
};

} // namespace keldra
