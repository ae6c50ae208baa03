/*
 * Keeps a tab's home scope and a bounded list of thread models, ordered from oldest to newest.
 * Every change to the list goes through setViewModels, and a model dropped for lack of room or by
 * a release has its loading cancelled first. The free functions reach the same state through the
 * active tab session.
 */
#include "threads/ThreadTabState.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/AssignChanged.h"
#include "threads/ThreadDetailViewModel.h"

#include <algorithm>

namespace keldra {

ThreadTabState::ThreadTabState(const MacTabSession&) {}

ThreadTabState::~ThreadTabState() = default;

void ThreadTabState::setHomeThreadScope(MacThreadScope scope)
{
    assignChanged(*this, homeThreadScope_, scope, &ThreadTabState::homeThreadScopeChanged);
}

void ThreadTabState::setViewModels(QList<std::shared_ptr<ThreadDetailViewModel>> models)
{
    viewModels_ = std::move(models);
    emit viewModelsChanged();
}

std::shared_ptr<ThreadDetailViewModel> ThreadTabState::viewModel(const QString& threadId) const
{
    // Searches from the back, where keepViewModel puts the newest.
    const auto found = std::find_if(viewModels_.rbegin(), viewModels_.rend(),
                                    [&](const auto& model) { return model->threadId() == threadId; });
    return found == viewModels_.rend() ? nullptr : *found;
}

void ThreadTabState::keepViewModel(std::shared_ptr<ThreadDetailViewModel> model)
{
    // Working on a copy lets viewModels_ change once, with one signal. The model must not be null,
    // as its threadId is read.
    auto models = viewModels_;
    models.removeIf([&](const auto& kept) { return kept == model || kept->threadId() == model->threadId(); });
    models.append(std::move(model));
    // The new model is last, so the oldest goes first: 12 kept models plus one for another thread
    // make 13, and the first is dropped.
    while (models.size() > maxViewModels)
        models.takeFirst()->cancelLoading();
    setViewModels(std::move(models));
}

void ThreadTabState::releaseViewModels()
{
    for (const auto& model : viewModels_)
        model->cancelLoading();
    setViewModels({});
}

void ThreadTabState::resetItem(MacSection next)
{
    if (next != MacSection::read)
        releaseViewModels();
}

void ThreadTabState::release()
{
    releaseViewModels();
}

MacThreadScope activeHomeThreadScope(const AppState& state)
{
    const auto session = state.activeTabSession();
    const ThreadTabState* threads = session ? session->existingState<ThreadTabState>() : nullptr;
    return threads ? threads->homeThreadScope() : MacThreadScope::all;
}

void setActiveHomeThreadScope(const AppState& state, MacThreadScope scope)
{
    if (const auto session = state.activeTabSession())
        session->state<ThreadTabState>().setHomeThreadScope(scope);
}

} // namespace keldra
