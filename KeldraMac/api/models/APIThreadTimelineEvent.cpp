/*
 * Reads a timeline event leniently apart from its eventId, while each excerpt is read strictly.
 */
#include "APIThreadTimelineEvent.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* threadTimelineEventOwner = "APIThreadTimelineEvent";
}

void from_json(const json::Json& j, APIThreadTimelineEvent::Excerpt& excerpt)
{
    excerpt.unitId = json::required<QString>(j, "unitId");
    excerpt.text = json::optional<QString>(j, "text");
}

void from_json(const json::Json& j, APIThreadTimelineEvent& event)
{
    event.eventId = SafeDecode::required<QString>(j, "eventId", threadTimelineEventOwner);
    event.sourceType = SafeDecode::optional<QString>(j, "sourceType", threadTimelineEventOwner).value_or(QString());
    // Read as QString, so a time in an unexpected format is kept and can't fail the event.
    event.occurredAt = SafeDecode::optional<QString>(j, "occurredAt", threadTimelineEventOwner);
    event.title = SafeDecode::optional<QString>(j, "title", threadTimelineEventOwner).value_or(QString());
    // Excerpts that fail their strict decode are left out by lossyArray, and the event keeps the
    // others.
    event.excerpts = SafeDecode::lossyArray<APIThreadTimelineEvent::Excerpt>(j, "excerpts", threadTimelineEventOwner);
}

} // namespace keldra
