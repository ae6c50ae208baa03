/*
 * Keeps a map of key triggers and has the desktop portal bind the whole map over D-Bus. A grab or
 * release only edits the map and queues one rebind on the event loop; the rebind closes the old
 * session, creates a new one and then binds the shortcuts in it. Both steps are portal requests
 * whose result comes later as a Response signal, so the step moves from idle to creating to
 * binding and back to idle. One request is outstanding at a time, and a rebind that falls into a
 * running round is remembered and run at its end. Presses come back as Activated signals and are
 * matched against the current session and map.
 */
#include "platform/hotkeys/PortalHotKeys.h"

#include "platform/hotkeys/KeyNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <utility>

namespace keldra::portal_hot_keys {

// One entry of the portal's a(sa{sv}) shortcut lists.
struct Shortcut {
    QString id;
    QVariantMap options;
};

// Writes the fields in the order the reading operator below takes them. D-Bus structures go by
// position, so both operators must change together.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace keldra::portal_hot_keys

// The macro specialises a Qt template and has to stand outside any namespace.
Q_DECLARE_METATYPE(keldra::portal_hot_keys::Shortcut)

namespace keldra {

namespace {

using portal_hot_keys::Shortcut;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// Connecting and disconnecting must name the same slot, or the disconnect would not match.
const char* const answeredSlot = SLOT(answered(QDBusMessage));
constexpr uint success = 0;
// Also stands in for an answer without a code and for a call that failed. bound treats every code
// but success alike.
constexpr uint otherFailure = 2;

QString shortcutId(quint32 id)
{
    return QStringLiteral("slot-%1").arg(id);
}

// The reverse of shortcutId: "slot-12" gives 12, while "slot-", "slot-x" or a number too large for
// 32 bits gives none.
std::optional<quint32> idOf(const QString& shortcut)
{
    if (!shortcut.startsWith(QLatin1String("slot-")))
        return std::nullopt;
    bool ok = false;
    const quint32 id = shortcut.mid(5).toUInt(&ok);
    return ok ? std::optional<quint32>(id) : std::nullopt;
}

// Where the portal puts the request a token names: the caller's unique name without its colon,
// dots as underscores.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // For the unique name ":1.42" and the token "keldra3" the path ends in
    // "/request/1_42/keldra3".
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// A handle may come as an object path or as a plain string; both become text, so that they compare
// with session_.
QString pathText(const QVariant& value)
{
    return value.canConvert<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path() : value.toString();
}

} // namespace

std::unique_ptr<PortalHotKeys> PortalHotKeys::connect(QDBusConnection bus)
{
    if (!bus.isConnected())
        return nullptr;
    return std::unique_ptr<PortalHotKeys>(new PortalHotKeys(bus));
}

PortalHotKeys::PortalHotKeys(QDBusConnection bus) : bus_(bus)
{
    // Qt must know how to marshal the structure and its list before a call carries them or an
    // answer is read.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    // Connected once for the object's life and not per session; activated compares the session
    // handle instead.
    bus_.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusMessage)));
}

PortalHotKeys::~PortalHotKeys()
{
    closeSession();
}

// Modifier names are added in the list's fixed order, whatever the bits' values: 0xB00 with the
// key "k" gives "CTRL+ALT+SHIFT+k". Other bits are ignored.
std::optional<QString> PortalHotKeys::trigger(quint32 keyCode, quint32 modifiers)
{
    const std::optional<quint32> evdev = hot_key_backend::evdevCode(keyCode);
    const std::optional<QString> key = evdev ? key_names::keysymName(*evdev) : std::nullopt;
    if (!key)
        return std::nullopt;
    QString text;
    for (const auto& [bit, name] : {std::pair{0x100u, "CTRL+"}, {0x800u, "ALT+"}, {0x200u, "SHIFT+"}, {0x1000u, "LOGO+"}}) {
        if (modifiers & bit)
            text += QLatin1String(name);
    }
    return text + *key;
}

HotKeyBackend::Grab PortalHotKeys::grab(quint32 id, quint32 keyCode, quint32 modifiers)
{
    const std::optional<QString> text = trigger(keyCode, modifiers);
    if (!text)
        return {Grab::Outcome::refused, 0};
    // A second grab under the same id replaces its trigger. What the portal decides is known only
    // once bound runs.
    triggers_[id] = *text;
    changed();
    return {};
}

void PortalHotKeys::release(quint32 id)
{
    if (triggers_.erase(id) > 0)
        changed();
}

// A release and a grab of one change, or the grabs at start, go to the portal as one set.
void PortalHotKeys::changed()
{
    // A rebind already waits in the event loop and will read the map as it is then, this change
    // included.
    if (queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebind, so that a change made from here on queues a turn of its
            // own.
            queued_ = false;
            rebind();
        },
        Qt::QueuedConnection);
}

void PortalHotKeys::rebind()
{
    // A round under way is not interrupted, since its answer is still to come; bound starts the
    // next one when it ends.
    if (step_ != Step::idle) {
        again_ = true;
        return;
    }
    closeSession();
    if (triggers_.empty())
        return;
    step_ = Step::creating;
    // Filled before the session exists, so that bound can refuse these ids if creating it fails.
    offered_.clear();
    for (const auto& entry : triggers_)
        offered_.insert(entry.first);
    // tokens_ + 1 is the number request is about to take: with tokens_ at 4, the session and the
    // request both get "keldra5".
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("keldra%1").arg(tokens_ + 1)}});
}

void PortalHotKeys::closeSession()
{
    if (session_.isEmpty())
        return;
    bus_.asyncCall(QDBusMessage::createMethodCall(portalService, session_, sessionInterface, QStringLiteral("Close")));
    // Forgotten without waiting for the portal's reply, so a late press from the old session no
    // longer matches in activated.
    session_.clear();
}

void PortalHotKeys::request(const QString& method, QList<QVariant> arguments, QVariantMap options)
{
    const QString token = QStringLiteral("keldra%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    // Subscribed before the call, so an answer that comes at once is not missed.
    request_ = requestPath(bus_, token);
    bus_.connect(portalService, request_, requestInterface, QStringLiteral("Response"), this, answeredSlot);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    // The watcher matters only when the call itself fails; a normal reply is ignored, and the
    // result comes through answered. The path is captured to tell whether this request is still
    // the current one, as its answer may already have arrived.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected = request_](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // No portal, or one without global shortcuts: every offered shortcut is refused.
        if (!call->isError() || request_ != expected)
            return;
        bus_.disconnect(portalService, request_, requestInterface, QStringLiteral("Response"), this, answeredSlot);
        request_.clear();
        // Ends the round as a failed answer would, so the step returns to idle and a waiting
        // rebind still runs.
        bound(otherFailure, {});
    });
}

void PortalHotKeys::answered(const QDBusMessage& message)
{
    if (message.path() != request_)
        return;
    bus_.disconnect(portalService, request_, requestInterface, QStringLiteral("Response"), this, answeredSlot);
    // Cleared before the answer is handled, because sessionCreated sends the next request and sets
    // a new path.
    request_.clear();
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.value(0, otherFailure).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.value(1));
    if (step_ == Step::creating)
        sessionCreated(response, results);
    else if (step_ == Step::binding)
        bound(response, results);
}

void PortalHotKeys::sessionCreated(uint response, const QVariantMap& results)
{
    const QString session = pathText(results.value(QStringLiteral("session_handle")));
    if (response != success || session.isEmpty()) {
        // A success without a session handle counts as a failure, so bound does not take it for a
        // finished binding.
        bound(response == success ? otherFailure : response, {});
        return;
    }
    session_ = session;
    step_ = Step::binding;
    QList<Shortcut> shortcuts;
    // The map may have changed while the session was being created, so the offer is made up again
    // from what it holds now.
    offered_.clear();
    for (const auto& [id, text] : triggers_) {
        offered_.insert(id);
        const QString description = describe ? describe(id) : shortcutId(id);
        shortcuts.push_back({shortcutId(id),
                             {{QStringLiteral("description"), description}, {QStringLiteral("preferred_trigger"), text}}});
    }
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {});
}

// The end of a binding: what the portal left out, or everything offered after a failure, is refused.
void PortalHotKeys::bound(uint response, const QVariantMap& results)
{
    // Idle before anything else, or the rebind at the end would only set again_ and wait for an
    // answer that never comes.
    step_ = Step::idle;
    // Starts from everything offered and strikes out what the portal lists: with 1, 2 and 3
    // offered and "slot-1" and "slot-3" returned, 2 is refused.
    std::set<quint32> refused = offered_;
    if (response == success) {
        for (const Shortcut& shortcut : qdbus_cast<QList<Shortcut>>(results.value(QStringLiteral("shortcuts")))) {
            if (const std::optional<quint32> id = idOf(shortcut.id))
                refused.erase(*id);
        }
    }
    offered_.clear();
    refuse(refused);
    if (std::exchange(again_, false))
        rebind();
}

// Dropping an id here queues no rebind, since the portal did not bind it. The ids are bound's own
// copy, so a callback that grabs or releases does not disturb the loop.
void PortalHotKeys::refuse(const std::set<quint32>& ids)
{
    for (quint32 id : ids) {
        // A shortcut released meanwhile is no longer anyone's to refuse.
        if (triggers_.erase(id) > 0 && refusedLate)
            refusedLate(id);
    }
}

void PortalHotKeys::activated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // Drops presses from a session that has been closed or replaced.
    if (session_.isEmpty() || pathText(arguments.value(0)) != session_)
        return;
    const std::optional<quint32> id = idOf(arguments.value(1).toString());
    // The id may have been released while the session that still holds it waits to be replaced.
    if (!id || !triggers_.contains(*id) || !pressed)
        return;
    // The portal's timestamp is not the display's time: no time goes with the press. A portal that
    // knows the press's activation token passes it in the options.
    const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(3));
    pressed(*id, HotKeyPress{0, options.value(QStringLiteral("activation_token")).toString()});
}

} // namespace keldra
