#include "APIPipelineJob.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "APIPipelineJob";
} // namespace

void from_json(const json::Json& j, APIPipelineJob& job)
{
    job.id = SafeDecode::required<QString>(j, "id", owner);
    job.type = SafeDecode::optional<QString>(j, "type", owner).value_or(QStringLiteral("unknown"));
    job.title = SafeDecode::optional<QString>(j, "title", owner);
    job.status = SafeDecode::optional<QString>(j, "status", owner).value_or(QStringLiteral("unknown"));
    job.memoryId = SafeDecode::optional<QString>(j, "memoryId", owner);
    job.progress = SafeDecode::optional<double>(j, "progress", owner);
    job.error = SafeDecode::optional<QString>(j, "error", owner);
    job.date = SafeDecode::optional<QString>(j, "date", owner).value_or(QString());
    job.source = SafeDecode::optional<QString>(j, "source", owner).value_or(QString());
    job.captureType = SafeDecode::optional<QString>(j, "captureType", owner);
}

} // namespace keldra
