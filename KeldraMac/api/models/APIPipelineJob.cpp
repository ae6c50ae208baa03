/*
 * Decodes a pipeline job leniently: without its id it cannot be used and fails, while any other
 * member falls back.
 */
#include "APIPipelineJob.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
// Passed with every read to name the type being decoded.
constexpr char pipelineJobOwner[] = "APIPipelineJob";
} // namespace

void from_json(const json::Json& j, APIPipelineJob& job)
{
    job.id = SafeDecode::required<QString>(j, "id", pipelineJobOwner);
    // The fallback repeats the struct's default, so decoding into a job that already held values
    // resets them too.
    job.type = SafeDecode::optional<QString>(j, "type", pipelineJobOwner).value_or(QStringLiteral("unknown"));
    job.title = SafeDecode::optional<QString>(j, "title", pipelineJobOwner);
    job.status = SafeDecode::optional<QString>(j, "status", pipelineJobOwner).value_or(QStringLiteral("unknown"));
    job.memoryId = SafeDecode::optional<QString>(j, "memoryId", pipelineJobOwner);
    job.progress = SafeDecode::optional<double>(j, "progress", pipelineJobOwner);
    job.error = SafeDecode::optional<QString>(j, "error", pipelineJobOwner);
    // An absent date or source becomes an empty text, whereas the optional members stay absent.
    job.date = SafeDecode::optional<QString>(j, "date", pipelineJobOwner).value_or(QString());
    job.source = SafeDecode::optional<QString>(j, "source", pipelineJobOwner).value_or(QString());
    job.captureType = SafeDecode::optional<QString>(j, "captureType", pipelineJobOwner);
}

} // namespace keldra
