#pragma once

#include "core/Timestamp.h"
#include "api/models/ThreadNextMeeting.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// The next meeting of each thread, shared by every screen that shows it. Main thread only.
class ThreadNextMeetingsStore : public QObject {
    Q_OBJECT

public:
    static ThreadNextMeetingsStore& shared();

    // Thread id to its next meeting; a thread with no upcoming meeting has no entry.
    const std::map<QString, ThreadNextMeeting>& meetings() const { return meetings_; }
    void setMeetings(std::map<QString, ThreadNextMeeting> meetings);
    // When the meetings were last read.
    const std::optional<Timestamp>& lastRead() const { return lastRead_; }
    void setLastRead(std::optional<Timestamp> lastRead) { lastRead_ = lastRead; }

    // Reads the meetings again unless a read is running or, without force, the last one is under
    // 300 seconds older than now. A failed read keeps the meetings and the time of the last read.
    // The request keeps the client alive.
    QCoro::Task<void> refresh(std::shared_ptr<APIClient> api, bool force, Timestamp now);

signals:
    void meetingsChanged();

private:
    ThreadNextMeetingsStore() = default;

    std::map<QString, ThreadNextMeeting> meetings_;
    std::optional<Timestamp> lastRead_;
    bool reading_ = false;
};

} // namespace keldra
