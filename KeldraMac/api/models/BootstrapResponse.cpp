/*
 * Decodes the bootstrap reply in two layers: the profile is read strictly by its own decoder, and
 * the reply around it reads its remaining members leniently.
 */
#include "BootstrapResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char bootstrapResponseOwner[] = "BootstrapResponse";
} // namespace

void from_json(const json::Json& j, BootstrapResponse::Profile& profile)
{
    profile.id = json::required<QString>(j, "id");
    profile.firstName = json::optional<QString>(j, "firstName");
    profile.lastName = json::optional<QString>(j, "lastName");
    profile.email = json::optional<QString>(j, "email");
    profile.picture = json::optional<QString>(j, "picture");
}

// Needed although it is empty: the optional read of "config" below has to find a decoder for this
// type.
void from_json(const json::Json&, BootstrapResponse::AppConfig&)
{
}

void from_json(const json::Json& j, BootstrapResponse& response)
{
    SafeDecode::requireObject(j);
    // The one member without a fallback: an error in the profile ends the decoding here, before
    // the members below are assigned.
    response.profile = SafeDecode::required<BootstrapResponse::Profile>(j, "profile", bootstrapResponseOwner);
    response.recents = SafeDecode::lossyArray<RecentItem>(j, "recents", bootstrapResponseOwner);
    // Stays absent rather than 0 when it cannot be read, so an unknown count can be told from no
    // threads.
    response.threadCount = SafeDecode::optional<qint64>(j, "threadCount", bootstrapResponseOwner);
    // Read for the rule's sake; the configuration carries nothing, so what stands there is dropped.
    SafeDecode::optional<BootstrapResponse::AppConfig>(j, "config", bootstrapResponseOwner);
    response.config = {};
    response.appMinVersion = SafeDecode::optional<QString>(j, "appMinVersion", bootstrapResponseOwner);
}

} // namespace keldra
