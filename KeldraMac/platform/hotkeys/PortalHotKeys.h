#pragma once

#include "platform/hotkeys/HotKeyBackend.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <map>
#include <memory>
#include <set>

class QDBusMessage;

namespace keldra {

// The desktop portal's global shortcuts, for Wayland, where a client cannot grab keys itself. A grab
// answers registered at once: the portal binds the whole set in one session, asking the user, and a
// shortcut it leaves out comes back through refusedLate. Every change closes the session and binds
// the new set in a fresh one, since a portal may bind a session only once. Main thread only.
class PortalHotKeys final : public QObject, public HotKeyBackend {
    Q_OBJECT

public:
    // None without a session bus.
    static std::unique_ptr<PortalHotKeys> connect(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKeys() override;

    Grab grab(quint32 id, quint32 keyCode, quint32 modifiers) override;
    void release(quint32 id) override;
    // The portal gives no keyboard map.
    std::optional<QString> keyName(quint32) const override { return std::nullopt; }

    // The trigger offered to the portal, in the shortcut format ("CTRL+ALT+k"); none for a key
    // without a name.
    static std::optional<QString> trigger(quint32 keyCode, quint32 modifiers);

private slots:
    // Whole messages: a slot with typed arguments is not connected for these signatures.
    void answered(const QDBusMessage& message);
    void activated(const QDBusMessage& message);

private:
    enum class Step { idle, creating, binding };

    explicit PortalHotKeys(QDBusConnection bus);
    void changed();
    void rebind();
    void closeSession();
    // Calls the portal's method with a fresh request token; its answer arrives at answered.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options);
    void sessionCreated(uint response, const QVariantMap& results);
    void bound(uint response, const QVariantMap& results);
    void refuse(const std::set<quint32>& ids);

    QDBusConnection bus_;
    std::map<quint32, QString> triggers_;
    std::set<quint32> offered_;
    QString session_;
    QString request_;
    Step step_ = Step::idle;
    bool again_ = false;
    bool queued_ = false;
    int tokens_ = 0;
};

} // namespace keldra
