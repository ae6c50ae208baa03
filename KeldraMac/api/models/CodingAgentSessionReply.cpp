/*
 * Reads and writes the session reply, whose only required member is state.
 */
#include "CodingAgentSessionReply.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CodingAgentSessionReply& reply)
{
    // Kept as free text, so an unknown state still decodes and its meaning is left to whoever
    // reads the reply.
    reply.state = json::required<QString>(j, "state");
    reply.workerId = json::optional<QString>(j, "workerId");
    reply.runId = json::optional<QString>(j, "runId");
    reply.revision = json::optional<QString>(j, "revision");
}

void to_json(json::Json& j, const CodingAgentSessionReply& reply)
{
    j = json::Json::object();
    json::put(j, "state", reply.state);
    json::put(j, "workerId", reply.workerId);
    json::put(j, "runId", reply.runId);
    json::put(j, "revision", reply.revision);
}

} // namespace keldra
