#include "work/PipelineJob.h"

#include "api/models/APIPipelineJob.h"
#include "core/Clock.h"
#include "core/ServerDate.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace job_status {

const std::vector<JobStatus>& all()
{
    static const std::vector<JobStatus> statuses{JobStatus::running, JobStatus::completed, JobStatus::failed,
                                                 JobStatus::queued};
    return statuses;
}

QString rawValue(JobStatus status)
{
    switch (status) {
    case JobStatus::running:
        return QStringLiteral("running");
    case JobStatus::completed:
        return QStringLiteral("completed");
    case JobStatus::failed:
        return QStringLiteral("failed");
    case JobStatus::queued:
        break;
    }
    return QStringLiteral("queued");
}

std::optional<QString> pillTitle(JobStatus status)
{
    switch (status) {
    case JobStatus::running:
        return QObject::tr("Running");
    case JobStatus::completed:
        return QObject::tr("Done");
    case JobStatus::failed:
        return QObject::tr("Failed");
    case JobStatus::queued:
        break;
    }
    return std::nullopt;
}

QString badgeText(JobStatus status)
{
    QString text = rawValue(status);
    text[0] = text[0].toUpper();
    return text;
}

} // namespace job_status

// Status words are matched exactly: "Running" is no running job.
PipelineJob PipelineJob::fromApi(const APIPipelineJob& api, const Clock& clock)
{
    PipelineJob job;
    job.id = api.id;
    job.type = api.type;
    job.title = api.title;
    job.status = JobStatus::queued;
    for (const JobStatus status : {JobStatus::running, JobStatus::completed, JobStatus::failed})
        if (api.status == job_status::rawValue(status)) {
            job.status = status;
            break;
        }
    job.memoryId = api.memoryId;
    job.progress = api.progress;
    job.error = api.error;
    job.date = parseServerDate(api.date).value_or(clock.now());
    return job;
}

double progressFraction(double progress)
{
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

} // namespace keldra
