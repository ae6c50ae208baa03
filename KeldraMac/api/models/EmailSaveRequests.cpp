#include "api/models/EmailSaveRequests.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailSelection& selection)
{
    j = json::Json::object();
    json::put(j, "kind", selection.kind);
}

namespace {

// The keys both saves write, in their order; the caller adds the Thread's id or the new title.
template <class SaveRequest>
void putSaveRequest(json::Json& j, const SaveRequest& request)
{
    j = json::Json::object();
    json::put(j, "operationId", request.operationId);
    json::put(j, "expectedBodyRevision", request.expectedBodyRevision);
    to_json(j["selection"], request.selection);
    json::put(j, "intent", request.intent);
}

} // namespace

void to_json(json::Json& j, const EmailAddToThreadRequest& request)
{
    putSaveRequest(j, request);
    json::put(j, "threadId", request.threadId);
}

void to_json(json::Json& j, const EmailStartThreadRequest& request)
{
    putSaveRequest(j, request);
    json::put(j, "title", request.title);
}

} // namespace keldra
