#pragma once

#include "core/Clock.h"
#include "core/Timestamp.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace keldra {

// The latest status of every shape started in this process and the last 500 notable sync events,
// for the debug inspector. Kept in memory only. Main thread only.
class ElectricSyncMonitor : public QObject {
    Q_OBJECT

public:
    enum class Phase { catchingUp, live, retrying, stopped };

    struct Shape {
        QString id;
        QString table;
        bool isList = true;
        Phase phase = Phase::catchingUp;
        QString offset;
        std::optional<QString> handle;
        Timestamp startedAt;
        std::optional<Timestamp> upToDateAt;
        std::optional<Timestamp> lastAppliedAt;
        std::int64_t lastAppliedOps = 0;
        std::int64_t appliedOps = 0;
        std::int64_t failures = 0;
        std::optional<QString> lastError;
        std::optional<Timestamp> lastErrorAt;

        bool operator==(const Shape&) const = default;
    };

    struct Event {
        enum class Kind { failure, unreadable, mustRefetch, stopped };

        QUuid id;
        Timestamp at;
        QString shape;
        Kind kind = Kind::failure;
        QString message;

        bool operator==(const Event&) const = default;
    };

    static constexpr std::size_t maximumEvents = 500;

    static ElectricSyncMonitor& shared();
    explicit ElectricSyncMonitor(const Clock& clock = Clock::system());

    const std::map<QString, Shape>& shapes() const { return shapes_; }
    const std::deque<Event>& events() const { return events_; }

    void shapeStarted(const QString& id, const QString& table, bool isList, const QString& offset,
                      const std::optional<QString>& handle, bool live);
    void shapeUpToDate(const QString& id, const QString& offset, const std::optional<QString>& handle,
                       std::int64_t appliedOps);
    void shapeFailed(const QString& id, const QString& error, const QString& offset, std::uint64_t retryInSeconds);
    void shapeUnreadable(const QString& id, const QString& message);
    void shapeMustRefetch(const QString& id);
    void shapeStopped(const QString& id);
    void clearEvents();

signals:
    void shapesChanged();
    void eventsChanged();

private:
    template <class Change>
    void change(const QString& id, Change change);
    void record(const QString& id, Event::Kind kind, const QString& message);

    const Clock& clock_;
    std::map<QString, Shape> shapes_;
    std::deque<Event> events_;
};

QString toRaw(ElectricSyncMonitor::Phase phase);
std::optional<ElectricSyncMonitor::Phase> phaseFromRaw(const QString& raw);
QString toRaw(ElectricSyncMonitor::Event::Kind kind);
std::optional<ElectricSyncMonitor::Event::Kind> eventKindFromRaw(const QString& raw);

} // namespace keldra
