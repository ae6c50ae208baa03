/*
 * Writes the stop request and reads its reply.
 */
#include "ChatStop.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const ChatStopBody&)
{
    // Without this line j would keep its earlier value.
    j = json::Json::object();
}

void from_json(const json::Json& j, ChatStopAnswer& answer)
{
    answer.stopped = json::optional<bool>(j, "stopped");
}

} // namespace keldra
