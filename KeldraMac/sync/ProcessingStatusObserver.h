#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace keldra {

class AppDatabase;

// One reported change of a row's processing columns, with the values reported before (absent on
// the first sighting).
struct ProcessingStatusChange {
    QString id;
    std::optional<QString> status;
    std::optional<QString> progress;
    std::optional<QString> data;
    std::optional<QString> previousStatus;
    std::optional<QString> previousProgress;
    std::optional<QString> previousData;

    bool operator==(const ProcessingStatusChange&) const = default;
};

// Follows the processingStatus, progress and data columns of one row of one local table and calls
// back on the main thread each time one of them takes a new value. Main thread only.
class ProcessingStatusObserver {
public:
    struct TrackedState {
        std::optional<QString> status;
        std::optional<QString> progress;
        std::optional<QString> data;

        // Texts compare as canonically equivalent: a composed and a decomposed accent are one text.
        bool operator==(const TrackedState& other) const;
    };
    // Awaited before the next value is looked at.
    using Callback = std::function<QCoro::Task<void>(ProcessingStatusChange)>;

    ProcessingStatusObserver(std::shared_ptr<AppDatabase> database, QString tableName);
    ~ProcessingStatusObserver();
    ProcessingStatusObserver(const ProcessingStatusObserver&) = delete;
    ProcessingStatusObserver& operator=(const ProcessingStatusObserver&) = delete;

    // Stops any running observation first; the first value after a start is a first sighting.
    void start(const QString& id, Callback onStatusChange);
    void stop();

    const std::map<QString, TrackedState>& trackedStates() const;

private:
    struct Core;
    struct Run;

    static QCoro::Task<void> observe(std::weak_ptr<Core> weakCore, std::shared_ptr<Run> run, QString id, QString table);

    std::shared_ptr<Core> core_;
};

} // namespace keldra
