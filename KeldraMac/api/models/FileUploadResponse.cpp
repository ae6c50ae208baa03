/*
 * Decodes the answer to a file upload. Only the success flag is required, so an answer with just
 * that flag and an error text still decodes. Callers must therefore test the flag and each
 * optional member before using them.
 */
#include "FileUploadResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, FileUploadResponse& response)
{
    response.success = json::required<bool>(j, "success");
    response.transcriptId = json::optional<QString>(j, "transcriptId");
    response.gcsUrl = json::optional<QString>(j, "gcsUrl");
    response.canonicalUrl = json::optional<QString>(j, "canonicalUrl");
    response.filename = json::optional<QString>(j, "filename");
    response.status = json::optional<QString>(j, "status");
    response.documentCount = json::optional<qint64>(j, "documentCount");
    response.extractedContent = json::optional<QString>(j, "extractedContent");
    response.extractedContentType = json::optional<QString>(j, "extractedContentType");
    response.error = json::optional<QString>(j, "error");
}

} // namespace keldra
