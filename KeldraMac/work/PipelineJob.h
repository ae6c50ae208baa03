#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct APIPipelineJob;
class Clock;

// What a backend job is doing; any status word the monitor does not know counts as queued.
enum class JobStatus { running, completed, failed, queued };

namespace job_status {
const std::vector<JobStatus>& all();
QString rawValue(JobStatus status);
// "Running", "Done" and "Failed"; queued jobs have no pill of their own.
std::optional<QString> pillTitle(JobStatus status);
// The raw value with its first letter capitalised, as the badge reads.
QString badgeText(JobStatus status);
} // namespace job_status

// One backend job as the pipeline monitor shows it.
struct PipelineJob {
    QString id;
    QString type;
    std::optional<QString> title;
    JobStatus status = JobStatus::queued;
    std::optional<QString> memoryId;
    std::optional<double> progress;
    std::optional<QString> error;
    Timestamp date;

    // A date no format reads is the clock's now.
    static PipelineJob fromApi(const APIPipelineJob& api, const Clock& clock);
    bool operator==(const PipelineJob&) const = default;
};

// The part of a bar's track a progress fills: within [0, 1], and nothing for NaN.
double progressFraction(double progress);

} // namespace keldra
