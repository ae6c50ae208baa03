#include "work/PipelineMonitor.h"

#include "api/catalog/AdapterEndpoints.h"
#include "api/models/PipelineJobsResponse.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/TimerSleep.h"

namespace keldra {

PipelineMonitor::PipelineMonitor(std::shared_ptr<APIClient> client, const Clock& clock, QObject* parent)
    : QObject(parent), client_(std::move(client)), clock_(clock)
{
}

void PipelineMonitor::selectFilter(std::optional<JobStatus> status)
{
    filterStatus_ = status;
    emit changed();
}

void PipelineMonitor::setSearchText(QString text)
{
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    emit changed();
}

// The search text is used as typed: a single space finds the names that hold one.
std::vector<PipelineJob> PipelineMonitor::filteredJobs() const
{
    const QString needle = searchText_.toLower();
    std::vector<PipelineJob> visible;
    for (const PipelineJob& job : jobs_) {
        if (filterStatus_ && job.status != *filterStatus_)
            continue;
        if (!needle.isEmpty() && !job.type.toLower().contains(needle)
            && !(job.title && job.title->toLower().contains(needle)))
            continue;
        visible.push_back(job);
    }
    return visible;
}

void PipelineMonitor::startLoad()
{
    detach(this, [this](Bound bound) { return load(bound); }, QStringLiteral("PipelineMonitor"));
}

void PipelineMonitor::startRetry(const PipelineJob& job)
{
    detach(this, [this, job](Bound bound) { return retry(bound, job); }, QStringLiteral("PipelineMonitor"));
}

QCoro::Task<void> PipelineMonitor::load(Bound bound)
{
    if (!client_)
        co_return;
    beginLoad();
    const std::shared_ptr<APIClient> client = client_;
    const AdapterEndpoints endpoints(*client);
    std::optional<PipelineJobsResponse> reply;
    std::exception_ptr failure;
    co_await bound(keepingFailure(endpoints.pipelineJobs(std::nullopt, jobLimit), reply, failure));
    endLoad(std::move(reply), failure);
}

void PipelineMonitor::beginLoad()
{
    isLoading_ = true;
    error_.reset();
    emit changed();
}

// A failed load keeps the jobs it had, so the next load shows them again as soon as it starts.
void PipelineMonitor::endLoad(std::optional<PipelineJobsResponse> reply, const std::exception_ptr& failure)
{
    if (failure) {
        error_ = describe(failure);
    } else {
        jobs_.clear();
        for (const APIPipelineJob& api : reply->items)
            jobs_.push_back(PipelineJob::fromApi(api, clock_));
    }
    isLoading_ = false;
    emit changed();
}

// A retry is sent even for a job a load has removed meanwhile.
QCoro::Task<void> PipelineMonitor::retry(Bound bound, PipelineJob job)
{
    if (!client_)
        co_return;
    markRetrying(job.id);
    const std::shared_ptr<APIClient> client = client_;
    const AdapterEndpoints endpoints(*client);
    std::optional<PipelineRetryResponse> reply;
    std::exception_ptr failure;
    co_await bound(keepingFailure(endpoints.retryPipelineJob(job.id), reply, failure));
    if (failure) {
        markRetryFailed(job.id, failure);
        co_return;
    }
    co_await bound(timerSleep(reloadDelay_));
    co_await load(bound);
}

PipelineJob* PipelineMonitor::find(const QString& jobId)
{
    for (PipelineJob& job : jobs_)
        if (job.id == jobId)
            return &job;
    return nullptr;
}

void PipelineMonitor::markRetrying(const QString& jobId)
{
    PipelineJob* job = find(jobId);
    if (!job)
        return;
    job->status = JobStatus::running;
    job->error.reset();
    job->progress = 0.0;
    emit changed();
}

void PipelineMonitor::markRetryFailed(const QString& jobId, const std::exception_ptr& failure)
{
    PipelineJob* job = find(jobId);
    if (!job)
        return;
    job->status = JobStatus::failed;
    job->error = tr("Retry failed: ") + describe(failure);
    emit changed();
}

} // namespace keldra
