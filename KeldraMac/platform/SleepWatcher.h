#pragma once

#include <QDBusConnection>
#include <QObject>

namespace keldra {

// Tells when the machine wakes from sleep: logind announces PrepareForSleep(true) before sleeping
// and PrepareForSleep(false) after waking, on the system bus.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWatcher(QObject* parent = nullptr);
    // Watches the given bus instead of the system bus.
    SleepWatcher(QDBusConnection bus, QObject* parent);

    bool isWatching() const { return watching_; }

signals:
    void didWake();

public slots:
    void prepareForSleep(bool sleeping);

private:
    bool watching_ = false;
};

} // namespace keldra
