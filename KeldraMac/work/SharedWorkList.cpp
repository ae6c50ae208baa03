/*
 * Ties one work list model to each application state through a holder that is the state's direct
 * child, found again by type. Making the holder also connects sign-out to a model swap and
 * installs the handler for history steps. Each fresh model gets a function that reads the notebook
 * service, and is told when the notebooks change.
 */
#include "work/SharedWorkList.h"

#include "app/AppState.h"
#include "notebooks/SandcellService.h"
#include "work/PlanContainers.h"
#include "work/WorkListViewModel.h"

namespace keldra {

SharedWorkList& SharedWorkList::of(AppState& state)
{
    if (auto* existing = state.findChild<SharedWorkList*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The state becomes the QObject parent and so deletes the holder with itself.
    return *new SharedWorkList(state);
}

SharedWorkList::SharedWorkList(AppState& state)
    : QObject(&state)
    , model_(freshModel())
{
    connect(&state, &AppState::signedOut, this, &SharedWorkList::replaceAtSignOut);
    state.setHistoryEntryHandler(
        [&state](const MacNavEntry& entry) { return PlanContainers(state).showHistoryEntryInPlanContainer(entry); });
}

void SharedWorkList::setModel(std::shared_ptr<WorkListViewModel> model)
{
    if (model == model_)
        return;
    model_ = std::move(model);
    emit modelChanged();
}

void SharedWorkList::replaceAtSignOut()
{
    // Stopped before the swap, because other holders of the shared pointer may keep the old model
    // alive afterwards.
    model_->stop();
    setModel(freshModel());
}

std::shared_ptr<WorkListViewModel> SharedWorkList::freshModel()
{
    auto model = std::make_shared<WorkListViewModel>(nullptr, &workLocalRuntime);
    // With the model as receiver, the connection ends when the model is destroyed.
    connect(&SandcellService::shared(), &SandcellService::notebooksChanged, model.get(),
            &WorkListViewModel::localRuntimeChanged);
    return model;
}

WorkLocalRuntime workLocalRuntime()
{
    const SandcellService& sandcell = SandcellService::shared();
    return WorkLocalRuntime{sandcell.runningNotebooks(), sandcell.starting(), sandcell.sessionErrors()};
}

} // namespace keldra
