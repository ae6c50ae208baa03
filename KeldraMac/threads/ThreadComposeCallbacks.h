#pragma once

#include "api/models/StartedThreadAction.h"
#include "threads/ThreadComposeActions.h"
#include "threads/ThreadConcern.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class ThreadDetailViewModel;

// How the Thread screen answers its action sheet: moves and archives through the screen's own
// operations, starts close the sheet first, the catalogue comes from the backend, and a flagged
// concern goes to the log.
class ThreadComposeCallbacks {
public:
    // What the screen does, which the sheet's callbacks call.
    struct Screen {
        // Whether the move took place.
        std::function<QCoro::Task<bool>(ThreadMove)> moveThread;
        std::function<QCoro::Task<void>()> archiveThread;
        std::function<QCoro::Task<void>(APIRecommendedAction)> startSuggestion;
        std::function<QCoro::Task<void>(std::optional<APICapability>, std::optional<QString>)> startThreadAction;
        // Ends the sheet's presentation.
        std::function<void()> closeSheet;
        // The backend client; none while signed out.
        std::function<std::shared_ptr<APIClient>()> client;
    };

    // The screen's acts done by the model alone: moves, archive and starts through the model's
    // operations (their failures show as its move error), the client from `client`. A started
    // action is handed to `onStarted`; the list, the tabs and the suggestions stay the screen's.
    static Screen throughModel(ThreadDetailViewModel& viewModel, std::function<std::shared_ptr<APIClient>()> client,
                               std::function<void(const StartedThreadAction&)> onStarted);

    // The sheet's callbacks for the screen `owner`, which must hold the model; nothing runs on the
    // screen once it is gone.
    static ThreadComposeActions make(QObject& owner, ThreadDetailViewModel& viewModel, Screen screen);

    // The backend's capabilities in the order received; empty without a client or on any failure.
    static QCoro::Task<std::vector<APICapability>> loadCapabilityCatalog(std::shared_ptr<APIClient> client);

    // The concern the user flagged, with where the Thread stands now.
    static ThreadConcern concern(const QString& text, const ThreadDetailViewModel& viewModel);
};

} // namespace keldra
