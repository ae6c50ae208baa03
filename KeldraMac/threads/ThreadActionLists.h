#pragma once

#include "api/models/APIRecommendedAction.h"
#include "api/models/APIThreadAction.h"
#include "api/models/ThreadDetailResponse.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What the Thread screen lists below its timeline: the first recommendation ("Suggested"), the
// others ("Other actions") and the user's own actions ("Your actions").
struct ThreadActionLists {
    std::optional<APIRecommendedAction> first;
    std::vector<APIRecommendedAction> rest;
    std::vector<APIThreadAction> own;

    bool operator==(const ThreadActionLists&) const = default;

    // The suggestions come before the alternatives, so an alternative leads when nothing is
    // suggested; own actions keep the server's order, less those hidden by a trash in flight.
    static ThreadActionLists make(const std::vector<APIRecommendedAction>& suggested,
                                  const std::vector<APIRecommendedAction>& alternative,
                                  const std::optional<ThreadDetailResponse>& lastResponse,
                                  const QSet<QString>& removedActionIds);
};

} // namespace keldra
