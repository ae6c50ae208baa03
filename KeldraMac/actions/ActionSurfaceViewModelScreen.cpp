/*
 * Assembles an action surface's model from the app's dependencies: the network client, the gate
 * connector, the calendar writer and, when there is a sync manager, the email draft waiter and the
 * draft journal. The last two are optional, and the model works without them. The caller owns the
 * result.
 */
#include "actions/ActionSurfaceViewModel.h"

#include "actions/EmailDraftWait.h"
#include "app/AppDependencies.h"
#include "auth/OAuthTokenProvider.h"
#include "providers/EventKitCalendarWriter.h"
#include "providers/IntegrationActionConnector.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

std::unique_ptr<ActionSurfaceViewModel> ActionSurfaceViewModel::forScreen(const AppDependencies& deps, QString taskId,
                                                                          std::optional<QString> actionId, QString title)
{
    // The provider is captured rather than a token, so a token is asked for each time the
    // connector calls this.
    auto connector = std::make_shared<IntegrationActionConnector>(
        [tokens = deps.tokenProvider()]() { return tokens->validAccessToken(); });
    // Left empty without a sync manager; writeBody() then asks for the text directly instead of
    // following an asset row.
    DraftWaiter draftWaiter;
    if (deps.shapeSyncManager())
        draftWaiter = EmailDraftWait(*deps.shapeSyncManager()).waiter();
    auto model = std::make_unique<ActionSurfaceViewModel>(
        std::move(taskId), std::move(actionId), std::move(title),
        std::make_shared<APIActionOperationalizing>(deps.apiClient()), std::move(connector),
        std::make_shared<EventKitCalendarWriter>(), std::move(draftWaiter));
    if (deps.shapeSyncManager() && deps.shapeSyncManager()->database())
        model->setJournal(deps.shapeSyncManager()->database()->drafts());
    return model;
}

} // namespace keldra
