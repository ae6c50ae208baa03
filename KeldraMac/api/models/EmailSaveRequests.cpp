#include "api/models/EmailSaveRequests.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailSelection& selection)
{
    j = json::Json::object();
    json::put(j, "kind", selection.kind);
}

void to_json(json::Json& j, const EmailAddToThreadRequest& request)
{
    j = json::Json::object();
    json::put(j, "operationId", request.operationId);
    json::put(j, "expectedBodyRevision", request.expectedBodyRevision);
    to_json(j["selection"], request.selection);
    json::put(j, "intent", request.intent);
    json::put(j, "threadId", request.threadId);
}

void to_json(json::Json& j, const EmailStartThreadRequest& request)
{
    j = json::Json::object();
    json::put(j, "operationId", request.operationId);
    json::put(j, "expectedBodyRevision", request.expectedBodyRevision);
    to_json(j["selection"], request.selection);
    json::put(j, "intent", request.intent);
    json::put(j, "title", request.title);
}

} // namespace keldra
