#include "APIDailyDigest.h"

#include "core/JsonCoder.h"

namespace keldra {

using json::optional;
using json::required;

void from_json(const json::Json& j, APIDailyDigest::Audio::Part& part)
{
    part.key = required<QString>(j, "key");
    part.title = required<QString>(j, "title");
    part.threadRef = optional<QString>(j, "threadRef");
    part.status = required<QString>(j, "status");
    part.url = optional<QString>(j, "url");
    part.renderedAt = optional<QString>(j, "renderedAt");
}

void from_json(const json::Json& j, APIDailyDigest::Audio& audio)
{
    audio.status = required<QString>(j, "status");
    audio.url = optional<QString>(j, "url");
    audio.parts = optional<std::vector<APIDailyDigest::Audio::Part>>(j, "parts");
}

void from_json(const json::Json& j, APIDailyDigest& digest)
{
    digest.id = required<QString>(j, "id");
    digest.localDate = required<QString>(j, "localDate");
    digest.timeZone = required<QString>(j, "timeZone");
    digest.version = required<qint64>(j, "version");
    digest.generatedAt = required<QString>(j, "generatedAt");
    digest.revisedAt = required<QString>(j, "revisedAt");
    digest.summary = required<QString>(j, "summary");
    digest.quiet = required<bool>(j, "quiet");
    digest.sections = required<APIDailyDigestSections>(j, "sections");
    digest.audio = required<APIDailyDigest::Audio>(j, "audio");
    digest.url = required<QString>(j, "url");
}

} // namespace keldra
