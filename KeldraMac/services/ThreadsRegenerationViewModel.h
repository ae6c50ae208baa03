#pragma once

#include "api/models/ThreadsRegenerationStatus.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// The state of a rebuild of the account's threads, as the threads settings show it. Holds what
// the screen shows; loading and polling join it with the threads settings. Main thread only.
class ThreadsRegenerationViewModel : public QObject {
    Q_OBJECT

public:
    ThreadsRegenerationViewModel(std::shared_ptr<APIClient> api, std::chrono::seconds busyInterval,
                                 std::chrono::seconds idleInterval, QObject* parent = nullptr);

    std::chrono::seconds busyInterval() const { return busyInterval_; }
    std::chrono::seconds idleInterval() const { return idleInterval_; }

    const std::optional<ThreadsRegenerationStatus>& status() const { return status_; }
    void setStatus(std::optional<ThreadsRegenerationStatus> status);
    bool isStarting() const { return isStarting_; }
    void setStarting(bool starting);
    const std::optional<QString>& loadError() const { return loadError_; }
    void setLoadError(std::optional<QString> error);
    const std::optional<QString>& startError() const { return startError_; }
    void setStartError(std::optional<QString> error);

signals:
    void statusChanged();
    void isStartingChanged();
    void loadErrorChanged();
    void startErrorChanged();

private:
    std::shared_ptr<APIClient> api_;
    std::chrono::seconds busyInterval_;
    std::chrono::seconds idleInterval_;
    std::optional<ThreadsRegenerationStatus> status_;
    bool isStarting_ = false;
    std::optional<QString> loadError_;
    std::optional<QString> startError_;
};

} // namespace keldra
