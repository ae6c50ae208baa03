#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace keldra {

// The connection that owns a well-known name on a bus, learned without waiting: QtDBus, asked to
// follow a signal of a named sender, looks the owner up with a blocking call, which at start-up
// holds the first paint. The owner is asked once and then followed through the bus's owner
// changes; a signal counts only when the owner sent it.
class BusNameOwner : public QObject {
    Q_OBJECT

public:
    BusNameOwner(QString name, QDBusConnection bus, QObject* parent);

    // The message came from the name's present owner: false while none is known.
    bool sent(const QDBusMessage& message) const;

signals:
    // Another process took the name, or left it (newOwner empty); not reported for the first answer.
    void ownerChanged(QString newOwner);

private:
    QString owner_;
};

} // namespace keldra
