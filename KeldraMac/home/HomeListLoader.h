#pragma once

#include "app/MacViewEnvironment.h"
#include "home/HomeLoad.h"

#include <QCoroTask>
#include <QObject>

namespace keldra {

class Bound;

// The background loads of the home list screen: the home model (restarted by a new request or
// another active account) and the Threads list's observation (restarted when the account's
// database comes or goes). The request counter starts at 0 per screen; above 0 every load is
// forced and the Thread list is also refreshed from the server.
class HomeListLoader : public QObject {
    Q_OBJECT

public:
    explicit HomeListLoader(MacViewEnvironment env, QObject* parent = nullptr);

    int loadRequestID() const { return loadRequestID_; }

    // The screen is shown: every load starts.
    void start();
    // The screen went away: the running loads end at their next step.
    void stop();
    // The refresh button and "Retry": counts one more request, which restarts the home load.
    void requestLoad();

    // The identity of the home load that the current state asks for.
    HomeLoad homeLoadIdentity() const;
    // One run of the home load. It ends after any awaited step once a newer run has started, the
    // loader has stopped or the active account is no longer the one it began for, so that a stale
    // profile never lands in another account's entry.
    QCoro::Task<void> homeLoad(HomeLoad identity, Bound bound);

signals:
    void loadRequestIDChanged();

private:
    void restartHomeLoad();
    void loadArchivedAndMeetings();
    void restartObservationWatch();
    void observeDatabase();
    std::optional<QString> activeKey() const;

    MacViewEnvironment env_;
    int loadRequestID_ = 0;
    bool running_ = false;
    quint64 homeRun_ = 0;
    std::optional<HomeLoad> homeIdentity_;
    QMetaObject::Connection databaseWatch_;
};

} // namespace keldra
