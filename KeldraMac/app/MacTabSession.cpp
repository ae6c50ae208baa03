/*
 * Keeps the identity and lifecycle of one tab and drives the states that features keep in it. Each
 * public transition checks the lifecycle first, then runs one TabState hook after another across
 * every state, so a whole step ends in all of them before the next step starts. Closing and
 * disposing differ only in what happens to the saves and then share end(). Disposed is final:
 * every later transition returns at its first check.
 */
#include "app/MacTabSession.h"

#include <algorithm>

namespace keldra {

MacTabSession::MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                             QObject* parent)
    : QObject(parent)
    , tabId_(std::move(tabId))
    , section_(section)
    , itemId_(std::move(itemId))
    , lifecycle_(isActive ? Lifecycle::active : Lifecycle::inactive)
{
}

MacTabSession::~MacTabSession() = default;

void MacTabSession::setItemId(std::optional<QString> itemId)
{
    if (itemId == itemId_)
        return;
    itemId_ = std::move(itemId);
    emit itemIdChanged();
}

void MacTabSession::setLifecycle(Lifecycle lifecycle)
{
    if (lifecycle == lifecycle_)
        return;
    lifecycle_ = lifecycle;
    emit lifecycleChanged();
}

TabState* MacTabSession::findState(std::type_index type) const
{
    const auto found =
        std::find_if(states_.begin(), states_.end(), [&](const auto& kept) { return kept.first == type; });
    return found == states_.end() ? nullptr : found->second.get();
}

void MacTabSession::addState(std::type_index type, std::unique_ptr<TabState> state)
{
    // The vector may move its pairs as it grows, but each state stays where the unique_ptr put it,
    // so references handed out by state<T>() stay valid.
    states_.emplace_back(type, std::move(state));
}

void MacTabSession::forEachState(const std::function<void(TabState&)>& call)
{
    // By index: a state may be made while the others are called.
    for (std::size_t index = 0; index < states_.size(); ++index)
        call(*states_[index].second);
}

void MacTabSession::forEachState(void (TabState::*hook)())
{
    forEachState([hook](TabState& state) { (state.*hook)(); });
}

void MacTabSession::activate()
{
    if (lifecycle_ == Lifecycle::disposed)
        return;
    // Activating a tab that is already active emits nothing, yet resumeEditors still runs on every
    // state.
    setLifecycle(Lifecycle::active);
    forEachState(&TabState::resumeEditors);
}

void MacTabSession::deactivate()
{
    if (lifecycle_ != Lifecycle::active)
        return;
    setLifecycle(Lifecycle::inactive);
    // Editors stop before the save, so that no command adds an edit behind it.
    forEachState(&TabState::stopEditors);
    forEachState(&TabState::saveNow);
    forEachState(&TabState::pauseObservation);
}

void MacTabSession::retarget(MacSection section, std::optional<QString> itemId)
{
    if (lifecycle_ == Lifecycle::disposed || (section == section_ && itemId == itemId_))
        return;
    forEachState(&TabState::stopEditors);
    forEachState(&TabState::saveNow);
    forEachState(&TabState::keepItem);
    forEachState(&TabState::pauseObservation);
    forEachState(&TabState::stopActivity);
    // States are reset while section() and itemId() still give the old target, so the new section
    // is passed in. restoreItem runs after both have changed. From write "a" to write "b",
    // sectionChanged stays silent, itemIdChanged fires and the generation rises by one.
    forEachState([section](TabState& state) { state.resetItem(section); });
    if (section != section_) {
        section_ = section;
        emit sectionChanged();
    }
    setItemId(std::move(itemId));
    forEachState(&TabState::restoreItem);
    ++generation_;
    emit generationChanged();
    // A hidden tab can be retargeted too; its editors wait for activate().
    if (lifecycle_ == Lifecycle::active)
        forEachState(&TabState::resumeEditors);
}

std::vector<TabWorkCanceller> MacTabSession::closeAndFlush()
{
    std::vector<TabWorkCanceller> running;
    if (lifecycle_ == Lifecycle::disposed)
        return running;
    forEachState(&TabState::stopEditors);
    forEachState([&running](TabState& state) {
        // A state that returns an empty canceller adds nothing to the list.
        if (TabWorkCanceller cancel = state.closeSaves())
            running.push_back(std::move(cancel));
    });
    end();
    return running;
}

void MacTabSession::dispose()
{
    if (lifecycle_ == Lifecycle::disposed)
        return;
    forEachState(&TabState::stopEditors);
    forEachState(&TabState::dropSaves);
    end();
}

void MacTabSession::end()
{
    forEachState(&TabState::pauseObservation);
    forEachState(&TabState::stopActivity);
    forEachState(&TabState::release);
    // Set last, so the hooks above still see the lifecycle the session had before. The states
    // themselves stay in states_ until the session is destroyed.
    setLifecycle(Lifecycle::disposed);
}

} // namespace keldra
