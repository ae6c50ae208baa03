#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "home/HomeTime.h"
#include "home/UserCalendar.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <map>
#include <memory>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class DatabasePool;

// The model behind the home day and week view: reads a window's Threads, tasks and memories from
// the local database and its events from the backend, and publishes the built days. A failed
// calendar request keeps the local entries and raises eventsUnavailable. Main thread only.
class HomeTimeModel : public QObject {
    Q_OBJECT

public:
    struct Load {
        HomeTimeGrain grain = HomeTimeGrain::day;
        Timestamp anchor;
        std::shared_ptr<DatabasePool> database;
        std::shared_ptr<APIClient> client;
        bool showOtherEvents = true;
        std::map<QString, ThreadNextMeeting> nextMeetings;
        UserCalendar calendar;
    };

    explicit HomeTimeModel(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<HomeTimeDay>& days() const { return days_; }
    bool isLoading() const { return isLoading_; }
    bool eventsUnavailable() const { return eventsUnavailable_; }
    const HomeTimeSources& sources() const { return sources_; }

    // One load. A later load supersedes it: the superseded one publishes nothing once it resumes.
    QCoro::Task<void> load(Load load);

    // The window's rows, widened by a day each side since stored dates are compared as texts; the
    // builder keeps the exact window. Threads with a next meeting are read whatever their date.
    static HomeTimeSources readLocalSources(SQLite::Database& db, HomeTimeWindow window,
                                            const QSet<QString>& meetingThreadIds);

signals:
    void daysChanged();
    void isLoadingChanged();
    void eventsUnavailableChanged();
    void sourcesChanged();

private:
    QCoro::Task<HomeTimeSources> readLocal(const Load& load, HomeTimeWindow window) const;
    void setLoading(bool loading);
    void setEventsUnavailable(bool unavailable);
    void publish(HomeTimeSources sources, const Load& load);

    std::vector<HomeTimeDay> days_;
    bool isLoading_ = false;
    bool eventsUnavailable_ = false;
    HomeTimeSources sources_;
    std::uint64_t generation_ = 0;
};

} // namespace keldra
