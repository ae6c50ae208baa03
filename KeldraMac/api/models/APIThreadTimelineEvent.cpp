#include "APIThreadTimelineEvent.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* owner = "APIThreadTimelineEvent";
}

void from_json(const json::Json& j, APIThreadTimelineEvent::Excerpt& excerpt)
{
    excerpt.unitId = json::required<QString>(j, "unitId");
    excerpt.text = json::optional<QString>(j, "text");
}

void from_json(const json::Json& j, APIThreadTimelineEvent& event)
{
    event.eventId = SafeDecode::required<QString>(j, "eventId", owner);
    event.sourceType = SafeDecode::optional<QString>(j, "sourceType", owner).value_or(QString());
    event.occurredAt = SafeDecode::optional<QString>(j, "occurredAt", owner);
    event.title = SafeDecode::optional<QString>(j, "title", owner).value_or(QString());
    event.excerpts = SafeDecode::lossyArray<APIThreadTimelineEvent::Excerpt>(j, "excerpts", owner);
}

} // namespace keldra
