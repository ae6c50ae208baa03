#pragma once

#include <QObject>
#include <QString>

namespace keldra {

// Process-wide named notifications without payload, for parts that must not know each other
// (a link handler and the card that takes its request). Main thread only.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    static NotificationCenter& shared();

    void post(const QString& name) { emit posted(name); }

signals:
    void posted(QString name);

private:
    using QObject::QObject;
};

} // namespace keldra
