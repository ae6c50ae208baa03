/*
 * Carries the exchange that adds a data file to a notebook. The start request announces the file,
 * the start reply says whether its bytes are still wanted, and the completed reply describes its
 * columns and rows.
 */
#include "NotebookDataFile.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const NotebookFileStartRequest& request)
{
    j = json::Json::object();
    json::put(j, "name", request.name);
    json::put(j, "bytes", request.bytes);
    json::put(j, "sha256", request.sha256);
}

void from_json(const json::Json& j, NotebookFileStart& start)
{
    start.fileId = json::required<QString>(j, "fileId");
    // Not tied to the two members below: false without an uploadUrl still decodes, so the caller
    // has to look at both before sending bytes.
    start.uploaded = json::required<bool>(j, "uploaded");
    start.uploadUrl = json::optional<QString>(j, "uploadUrl");
    start.contentType = json::optional<QString>(j, "contentType");
}

void from_json(const json::Json& j, NotebookFileColumn& column)
{
    column.name = json::required<QString>(j, "name");
    column.type = json::required<QString>(j, "type");
}

void from_json(const json::Json& j, NotebookFileProfile& profile)
{
    profile.columns = json::required<std::vector<NotebookFileColumn>>(j, "columns");
    profile.rowCount = json::required<qint64>(j, "rowCount");
    // Required although the struct defaults to true, so an estimate cannot pass as exact because
    // the member was left out.
    profile.rowCountExact = json::required<bool>(j, "rowCountExact");
}

void from_json(const json::Json& j, NotebookFileCompleted& completed)
{
    completed.fileId = json::required<QString>(j, "fileId");
    completed.name = json::required<QString>(j, "name");
    completed.profile = json::required<NotebookFileProfile>(j, "profile");
}

} // namespace keldra
