/*
 * Maps the import requests and replies to and from JSON. Requests are only written and replies
 * only read, except the upload authorization, which goes both ways. Readers fill the target member
 * by member, so a failure part-way leaves it half filled.
 */
#include "ImportRequests.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const CreateImportRequest& request)
{
    j = json::Json::object();
    json::put(j, "id", request.id);
    json::put(j, "kind", request.kind);
    json::put(j, "filename", request.filename);
    json::put(j, "byteCount", request.byteCount);
    json::put(j, "sha256", request.sha256);
    json::put(j, "title", request.title);
    json::put(j, "workspaceId", request.workspaceId);
    json::put(j, "platform", request.platform);
    json::put(j, "recordedAt", request.recordedAt);
}

void from_json(const json::Json& j, ImportUploadAuthorization& upload)
{
    upload.url = json::required<QString>(j, "url");
    upload.method = json::required<QString>(j, "method");
    upload.contentType = json::required<QString>(j, "contentType");
    upload.expiresAt = json::required<QString>(j, "expiresAt");
}

void to_json(json::Json& j, const ImportUploadAuthorization& upload)
{
    j = json::Json::object();
    json::put(j, "url", upload.url);
    json::put(j, "method", upload.method);
    json::put(j, "contentType", upload.contentType);
    json::put(j, "expiresAt", upload.expiresAt);
}

// Serves retries as well, since RetryImportResponse is an alias of this type.
void from_json(const json::Json& j, CreateImportResponse& response)
{
    response.draft = json::required<ImportDraft>(j, "draft");
    // A reply without an upload still decodes, so check for one before sending bytes.
    response.upload = json::optional<ImportUploadAuthorization>(j, "upload");
}

void to_json(json::Json& j, const UpdateImportRequest& request)
{
    j = json::Json::object();
    json::put(j, "revision", request.revision);
    json::put(j, "title", request.title);
    json::put(j, "kind", request.kind);
    // The key has three outcomes: ClearWorkspace writes an explicit null, a QString writes its id,
    // and KeepWorkspace writes nothing, so a missing key means untouched. Leaving the null out
    // would turn "clear" into "keep".
    if (std::holds_alternative<UpdateImportRequest::ClearWorkspace>(request.workspaceId))
        j["workspaceId"] = nullptr;
    else if (const auto* id = std::get_if<QString>(&request.workspaceId))
        json::put(j, "workspaceId", *id);
}

void from_json(const json::Json& j, PublishImportResponse& response)
{
    response.memoryId = json::required<QString>(j, "memoryId");
    response.draft = json::required<ImportDraft>(j, "draft");
}

void from_json(const json::Json& j, ImportAudioURL& audio)
{
    audio.url = json::required<QString>(j, "url");
    audio.contentType = json::required<QString>(j, "contentType");
    audio.expiresAt = json::required<QString>(j, "expiresAt");
}

} // namespace keldra
