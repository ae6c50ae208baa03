/*
 * Builds the chat start body as one JSON object, in which askSession is the only nested value.
 */
#include "ChatStartRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const ChatStartRequest& request)
{
    // Starting from an empty object drops whatever j held, so an absent optional cannot leave an
    // old value behind.
    j = json::Json::object();
    json::put(j, "message", request.message);
    json::put(j, "conversationId", request.conversationId);
    json::put(j, "transcriptId", request.transcriptId);
    json::put(j, "draftAssetId", request.draftAssetId);
    json::put(j, "workspaceId", request.workspaceId);
    json::put(j, "notebookAccess", request.notebookAccess);
    json::put(j, "model", request.model);
    json::put(j, "command", request.command);
    json::put(j, "platform", request.platform);
    json::put(j, "askSession", request.askSession);
}

} // namespace keldra
