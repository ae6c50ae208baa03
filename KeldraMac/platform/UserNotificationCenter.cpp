/*
 * Sends notifications to the desktop with asynchronous D-Bus calls and translates between the
 * caller's string identifiers and the server's numeric ids. A request waits in pending_ while its
 * Notify call is out and enters shown_ when the reply brings the id; signals coming back are
 * matched against shown_ to find the identifier again. The question about capabilities runs beside
 * this, with a generation number that tells an answer of the present owner from a stale one.
 * Replies and signals arrive through the event loop, so state can change between a call and its
 * answer.
 */
#include "platform/UserNotificationCenter.h"

#include "platform/BusNameOwner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace keldra {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

UserNotificationCenter::UserNotificationCenter(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(bus)
{
    // Any sender's answers are heard, and only the server's counted (BusNameOwner says why).
    server_ = new BusNameOwner(service, bus_, this);
    connect(server_, &BusNameOwner::ownerChanged, this, &UserNotificationCenter::onOwnerChanged);
    // QtDBus fills a trailing QDBusMessage parameter with the signal's own message, which the
    // slots pass to server_ to check the sender. So server_ has to exist before these connections
    // are made.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(quint32, QString, QDBusMessage)));
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(quint32, quint32, QDBusMessage)));
}

void UserNotificationCenter::askCapabilities()
{
    // Kept for good, so that onOwnerChanged repeats the question to each later owner.
    capabilitiesAsked_ = true;
    // Nothing is sent when the present owner has answered or a question of this generation is
    // still out. After an error neither holds, so the next call asks again.
    if (!answeredOwner_.isEmpty() || askingGeneration_ == ownerGeneration_)
        return;
    askingGeneration_ = ownerGeneration_;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The generation is captured by value: a question asked at 3 whose reply comes after a change
    // to 4 is dropped below.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation = ownerGeneration_] {
        watcher->deleteLater();
        // A question to a newer owner may have put its own generation here, and that mark must
        // stay.
        if (askingGeneration_ == generation)
            askingGeneration_.reset();
        // Another process took the name meanwhile, and is asked on its own.
        if (generation != ownerGeneration_)
            return;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            setShowsActions(false);
            return;
        }
        const QString owner = reply.reply().service();
        // An empty answeredOwner_ means that no answer came, so a reply without a sender name
        // needs some other text.
        answeredOwner_ = owner.isEmpty() ? QStringLiteral("?") : owner;
        setShowsActions(reply.value().contains(QStringLiteral("actions")));
    });
}

void UserNotificationCenter::onOwnerChanged(const QString& newOwner)
{
    // Both steps come before askCapabilities, whose first check would otherwise return without
    // asking the new owner.
    ++ownerGeneration_;
    answeredOwner_.clear();
    if (newOwner.isEmpty())
        setShowsActions(false);
    else if (capabilitiesAsked_)
        askCapabilities();
}

void UserNotificationCenter::setShowsActions(bool showsActions)
{
    if (showsActions_ == showsActions)
        return;
    showsActions_ = showsActions;
    emit showsActionsChanged();
}

void UserNotificationCenter::setNotificationCategories(std::vector<Category> categories)
{
    // The new set replaces the old one whole. If two categories share an identifier, the later
    // one's actions win.
    categoryActions_.clear();
    for (Category& category : categories)
        categoryActions_[category.identifier] = std::move(category.actions);
}

QVariantList UserNotificationCenter::notifyArguments(const Request& request, const std::vector<Action>& actions,
                                                     quint32 replacesId)
{
    // Notify takes the actions as one flat list, identifier and label in turn: one action
    // reply/Answer gives default, an empty label, reply, Answer.
    QStringList pairs;
    // The click on the notification itself.
    pairs << QString::fromLatin1(defaultActionIdentifier) << QString();
    for (const Action& action : actions)
        pairs << action.identifier << action.title;
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), request.categoryIdentifier);
    // The hint is a byte on the bus; a plain int would be sent as another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(1)));
    if (request.playsSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // The order and the D-Bus types are those of Notify's signature: application, replaced id,
    // icon, summary, body, actions, hints, timeout. The -1 leaves the expiry to the server.
    return {QStringLiteral("Keldra"), replacesId, QString(), request.title, request.body, pairs, hints,
            static_cast<qint32>(-1)};
}

void UserNotificationCenter::add(const Request& request, std::function<void(std::optional<QString>)> done)
{
    const auto shown = shown_.find(request.identifier);
    // An id of 0 asks the server for a new notification.
    const quint32 replaces = shown == shown_.end() ? 0 : shown->second.first;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const auto category = categoryActions_.find(request.categoryIdentifier);
    call.setArguments(notifyArguments(request, category == categoryActions_.end() ? std::vector<Action>{} : category->second,
                                      replaces));
    // The entry must be there before control returns to the event loop, since remove can only mark
    // a request it finds here.
    pending_[request.identifier] = false;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The lambda outlives this call, so it holds copies of the identifier and category and not the
    // request reference.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, identifier = request.identifier, category = request.categoryIdentifier,
             done = std::move(done)] {
                watcher->deleteLater();
                const QDBusPendingReply<quint32> reply = *watcher;
                const bool removedMeanwhile = pending_[identifier];
                pending_.erase(identifier);
                if (reply.isError()) {
                    if (done)
                        done(reply.error().message());
                    return;
                }
                // When remove ran, the server's id was not yet known; now it is, and the
                // notification is closed at once. The caller still hears success.
                if (removedMeanwhile)
                    close(reply.value());
                else
                    shown_[identifier] = {reply.value(), category};
                if (done)
                    done(std::nullopt);
            });
}

void UserNotificationCenter::remove(const QString& identifier)
{
    // No return here: a request that replaces a visible notification is in pending_ and shown_
    // together, and both need handling.
    if (const auto pending = pending_.find(identifier); pending != pending_.end())
        pending->second = true;
    const auto shown = shown_.find(identifier);
    if (shown == shown_.end())
        return;
    close(shown->second.first);
    // The entry goes without waiting for the server, so its later NotificationClosed finds no
    // match and closed is not emitted for this removal.
    shown_.erase(shown);
}

void UserNotificationCenter::close(quint32 id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call.setArguments({id});
    bus_.asyncCall(call);
}

void UserNotificationCenter::onActionInvoked(quint32 id, const QString& action, const QDBusMessage& message)
{
    if (!server_->sent(message))
        return;
    for (const auto& [identifier, notification] : shown_) {
        if (notification.first == id) {
            // The signal takes its strings by value and the loop ends right after, so a slot may
            // call remove and erase this very entry. The click itself leaves the entry in place.
            emit actionInvoked(identifier, notification.second, action);
            return;
        }
    }
}

void UserNotificationCenter::onClosed(quint32 id, quint32, const QDBusMessage& message)
{
    if (!server_->sent(message))
        return;
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second.first == id) {
            // Copied first, because erasing destroys the key. The signal comes last, so a slot
            // that posts under the same identifier gets a new notification and not a replacement
            // of the closed id.
            const QString identifier = it->first;
            shown_.erase(it);
            emit closed(identifier);
            return;
        }
    }
}

} // namespace keldra
