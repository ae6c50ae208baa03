/*
 * Writes the scope body of a row archive and reads the archive and restore replies. Both replies
 * pass the same object check first, then take their ids and flag through helpers that do not throw
 * on a bad member.
 */
#include "api/models/WorkRowChange.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

void requireObject(const json::Json& j)
{
    if (!j.is_object())
        throw DecodingError(DecodingError::Kind::typeMismatch, QString(), QStringLiteral("Expected an object."));
}

// One entry that is not text empties the whole list: ["a", 1] gives no ids, not just "a".
QStringList forgivingIds(const json::Json& j, const char* key)
{
    const auto member = j.find(key);
    QStringList ids;
    if (member == j.end() || !member->is_array())
        return ids;
    for (const json::Json& each : *member) {
        if (!each.is_string())
            return {};
        ids << QString::fromStdString(each.get<std::string>());
    }
    return ids;
}

// Only a JSON true counts; 1 and "true" read as false.
bool forgivingFlag(const json::Json& j, const char* key)
{
    const auto member = j.find(key);
    return member != j.end() && member->is_boolean() && member->get<bool>();
}

} // namespace

void to_json(json::Json& j, const WorkRowScope& body)
{
    j = json::Json::object();
    j["scope"] = body.scope.toStdString();
}

void from_json(const json::Json& j, WorkRowArchived& reply)
{
    requireObject(j);
    reply.archivedAssetIds = forgivingIds(j, "archivedAssetIds");
    reply.completedTask = forgivingFlag(j, "completedTask");
}

void from_json(const json::Json& j, WorkRowRestored& reply)
{
    requireObject(j);
    reply.restoredAssetIds = forgivingIds(j, "restoredAssetIds");
    reply.reopenedTask = forgivingFlag(j, "reopenedTask");
}

} // namespace keldra
