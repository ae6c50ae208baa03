/*
 * Writes a report as JSON, telling members that are sent as null from those that are left out.
 */
#include "WorkReport.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const WorkProgress& progress)
{
    j = json::Json::object();
    j["done"] = progress.done;
    j["total"] = progress.total;
}

void to_json(json::Json& j, const WorkReport& report)
{
    j = json::Json::object();
    json::put(j, "key", report.key);
    json::put(j, "source", report.source);
    json::put(j, "title", report.title);
    // Put before the value because put() adds nothing for an absent optional; the key then stays,
    // as null.
    j["synopsis"] = nullptr;
    json::put(j, "synopsis", report.synopsis);
    j["progress"] = nullptr;
    if (report.progress)
        to_json(j["progress"], *report.progress);
    j["state"] = report.shipped ? "shipped" : "active";
    json::put(j, "revision", report.revision);
    json::put(j, "changes", report.changes);
    // An empty list leaves the key out instead of sending [].
    if (!report.done.empty())
        json::put(j, "done", report.done);
}

} // namespace keldra
