/*
 * Reads a recommendation with the strict json readers; reasoningTags stays optional, so an absent
 * list can be told from an empty one, unlike a defaulted vector.
 */
#include "APIThreadActionRecommendation.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, APIThreadActionRecommendation& recommendation)
{
    recommendation.id = json::required<QString>(j, "id");
    recommendation.section = json::optional<QString>(j, "section");
    recommendation.rationale = json::optional<QString>(j, "rationale");
    recommendation.reasoningTags = json::optional<std::vector<QString>>(j, "reasoningTags");
    recommendation.score = json::optional<double>(j, "score");
}

} // namespace keldra
