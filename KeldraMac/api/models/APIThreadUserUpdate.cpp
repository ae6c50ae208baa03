/*
 * Reads a user's note from JSON, with fallbacks for everything except noteId.
 */
#include "APIThreadUserUpdate.h"

#include "api/models/SafeDecode.h"
#include "core/ServerDate.h"

namespace keldra {

namespace {
constexpr const char* threadUserUpdateOwner = "APIThreadUserUpdate";
}

void from_json(const json::Json& j, APIThreadUserUpdate& update)
{
    update.noteId = SafeDecode::required<QString>(j, "noteId", threadUserUpdateOwner);
    // The fallback covers a missing title; an empty one is kept as sent.
    update.title =
        SafeDecode::optional<QString>(j, "title", threadUserUpdateOwner).value_or(QStringLiteral("Untitled note"));
    update.preview = SafeDecode::optional<QString>(j, "preview", threadUserUpdateOwner).value_or(QString());
    const auto occurredAt = SafeDecode::optional<QString>(j, "occurredAt", threadUserUpdateOwner);
    // A time that parseServerDate can't read ends like a missing one, as an empty optional.
    update.occurredAt = occurredAt ? parseServerDate(*occurredAt) : std::nullopt;
}

} // namespace keldra
