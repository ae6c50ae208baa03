/*
 * Writes the session report as a JSON object, with a present reading nested through its own
 * encoder.
 */
#include "CodingAgentSessionReport.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const CodingAgentSessionReport& report)
{
    j = json::Json::object();
    json::put(j, "state", report.state);
    json::put(j, "workerId", report.workerId);
    json::put(j, "reading", report.reading);
    json::put(j, "why", report.why);
}

} // namespace keldra
