/*
 * Decodes the draft proposal with the strict optional reader; an absent recipient list stays
 * distinct from an empty one.
 */
#include "AssetStructuredData.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetStructuredData& data)
{
    data.to = json::optional<std::vector<PersonRef>>(j, "to");
    data.suggestedSubject = json::optional<QString>(j, "suggestedSubject");
    data.suggestedSections = json::optional<std::vector<QString>>(j, "suggestedSections");
    data.targetAudience = json::optional<QString>(j, "targetAudience");
}

} // namespace keldra
