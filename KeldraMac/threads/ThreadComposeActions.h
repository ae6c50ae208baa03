#pragma once

#include "api/models/APICapability.h"
#include "api/models/APIRecommendedAction.h"
#include "api/models/ThreadMove.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace keldra {

// What a Thread's action sheet and its pages ask their presenting screen to do. The sheet never
// talks to the backend: it runs these, awaiting the asynchronous ones only to know when it is idle
// again. An empty callback does nothing.
struct ThreadComposeActions {
    std::function<QCoro::Task<void>(ThreadMove)> onMove;
    std::function<QCoro::Task<void>()> onArchive;
    std::function<void(const QString&)> onFeedback;
    std::function<void(const APIRecommendedAction&)> onStartSuggestion;
    std::function<QCoro::Task<void>(APICapability)> onStartCapability;
    std::function<QCoro::Task<void>(QString)> onStartCustom;
    // The capability catalogue; an empty list when it cannot be had.
    std::function<QCoro::Task<std::vector<APICapability>>()> loadCatalog;
    // When set, the sheet also offers to add a Thread update.
    std::function<QCoro::Task<void>()> onAddUpdate;
};

} // namespace keldra
