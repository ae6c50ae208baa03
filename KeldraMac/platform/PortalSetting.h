#pragma once

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace keldra {

class BusNameOwner;

// One setting of the desktop's settings portal, read once and followed while the program runs.
// Without a session bus or a portal nothing is ever reported.
class PortalSetting : public QObject {
    Q_OBJECT

public:
    PortalSetting(QString group, QString key, QObject* parent);

signals:
    // The value with the D-Bus variant wrappers taken off.
    void valueChanged(QVariant value);

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void read();
    static QVariant unwrap(const QVariant& value);

    QString group_;
    QString key_;
    BusNameOwner* portal_ = nullptr;
};

} // namespace keldra
