/*
 * Carries two notebook exchanges. For an import, the upload request is answered with a place, the
 * file is put there, and the import request then names that place by its storageRef. For an
 * export, one request is answered with a download URL. The functions stand in the namespace of
 * their types, where argument-dependent lookup finds them.
 */
#include "api/models/NotebookFileTransfer.h"

#include "core/JsonCoder.h"

namespace keldra::NotebookFiles {

void to_json(json::Json& j, const UploadRequest& request)
{
    j = json::Json::object();
    json::put(j, "step", request.step);
    json::put(j, "bytes", request.bytes);
}

void from_json(const json::Json& j, UploadPlace& place)
{
    place.storageRef = json::required<QString>(j, "storageRef");
    // All three members are required, so a decoded place has what both the upload and the import
    // after it need.
    place.uploadUrl = json::required<QString>(j, "uploadUrl");
    place.contentType = json::required<QString>(j, "contentType");
}

void to_json(json::Json& j, const ImportRequest& request)
{
    j = json::Json::object();
    json::put(j, "storageRef", request.storageRef);
    json::put(j, "title", request.title);
}

void from_json(const json::Json& j, Imported& imported)
{
    imported.id = json::required<QString>(j, "id");
    imported.title = json::required<QString>(j, "title");
    imported.cells = json::required<qint64>(j, "cells");
    imported.outputs = json::required<qint64>(j, "outputs");
}

void to_json(json::Json& j, const ResultExportRequest& request)
{
    j = json::Json::object();
    json::put(j, "executionId", request.executionId);
    json::put(j, "ref", request.ref);
    json::put(j, "format", request.format);
}

void from_json(const json::Json& j, ResultExportPlace& place)
{
    place.url = json::required<QString>(j, "url");
}

} // namespace keldra::NotebookFiles
