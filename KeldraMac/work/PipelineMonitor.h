#pragma once

#include "work/PipelineJob.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class Bound;
class Clock;
struct PipelineJobsResponse;

// The state of one pipeline monitor: the latest jobs, the load in flight, the last failure, and the
// user's filter and search. Loads and retries are bound to the monitor: once it is gone their
// replies are dropped. Loads are not serialised; each writes its own result when it ends.
class PipelineMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int jobLimit = 30;

    PipelineMonitor(std::shared_ptr<APIClient> client, const Clock& clock, QObject* parent = nullptr);

    const std::vector<PipelineJob>& jobs() const { return jobs_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& error() const { return error_; }
    std::optional<JobStatus> filterStatus() const { return filterStatus_; }
    // None is every status; choosing the current one keeps it.
    void selectFilter(std::optional<JobStatus> status);
    const QString& searchText() const { return searchText_; }
    void setSearchText(QString text);
    // The jobs of the filter whose type or title holds the search text, letter case aside.
    std::vector<PipelineJob> filteredJobs() const;

    // Starts a load, or a retry of the job, and returns at once.
    void startLoad();
    void startRetry(const PipelineJob& job);
    // How long an accepted retry waits before the list is loaded again.
    void setReloadDelay(std::chrono::milliseconds delay) { reloadDelay_ = delay; }

signals:
    void changed();

private:
    QCoro::Task<void> load(Bound bound);
    QCoro::Task<void> retry(Bound bound, PipelineJob job);
    void beginLoad();
    void endLoad(std::optional<PipelineJobsResponse> reply, const std::exception_ptr& failure);
    void markRetrying(const QString& jobId);
    void markRetryFailed(const QString& jobId, const std::exception_ptr& failure);
    PipelineJob* find(const QString& jobId);

    std::shared_ptr<APIClient> client_;
    const Clock& clock_;
    std::vector<PipelineJob> jobs_;
    bool isLoading_ = false;
    std::optional<QString> error_;
    std::optional<JobStatus> filterStatus_;
    QString searchText_;
    std::chrono::milliseconds reloadDelay_ = std::chrono::seconds(1);
};

} // namespace keldra
