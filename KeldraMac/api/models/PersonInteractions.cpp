/*
 * Decodes a person's memories and Threads and the map from Gmail ids to Threads, and writes the
 * request listing the ids to look up. Containers decode their elements through the overloads for
 * the records, so one bad record fails the reply that holds it.
 */
#include "PersonInteractions.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, PersonThread& thread)
{
    thread.id = json::required<QString>(j, "id");
    thread.subject = json::required<QString>(j, "subject");
    thread.summary = json::optional<QString>(j, "summary");
    thread.updatedAt = json::optional<Timestamp>(j, "updatedAt");
    thread.listSection = json::optional<QString>(j, "listSection");
}

void from_json(const json::Json& j, PersonThreadLink& link)
{
    link.id = json::required<QString>(j, "id");
    link.subject = json::required<QString>(j, "subject");
}

void from_json(const json::Json& j, PersonInteractions& interactions)
{
    interactions.memories = json::required<std::vector<MemoryItem>>(j, "memories");
    interactions.threads = json::required<std::vector<PersonThread>>(j, "threads");
}

void from_json(const json::Json& j, ThreadLinksWire& wire)
{
    // The map is required, so a reply without "links" fails and cannot be mistaken for one that
    // found no links.
    wire.links = json::required<PersonThreadLinks>(j, "links");
}

void to_json(json::Json& j, const ThreadLinksRequest& request)
{
    j = json::Json::object();
    json::put(j, "gmailThreadIds", request.gmailThreadIds);
}

} // namespace keldra
