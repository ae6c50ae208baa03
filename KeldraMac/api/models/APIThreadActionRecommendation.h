#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The backend's recommendation attached to a task of a Thread. Decoded strictly: a present key of
// the wrong type fails the whole recommendation.
struct APIThreadActionRecommendation {
    QString id;
    std::optional<QString> section;
    std::optional<QString> rationale;
    std::optional<std::vector<QString>> reasoningTags;
    std::optional<double> score;

    bool operator==(const APIThreadActionRecommendation&) const = default;
};

void from_json(const json::Json& j, APIThreadActionRecommendation& recommendation);

} // namespace keldra
