#pragma once

#include "core/MacSection.h"

#include <functional>

namespace keldra {

// Stops work that a closed tab left running (its last saves) without keeping that work alive.
using TabWorkCanceller = std::function<void()>;

// What one feature keeps in one tab. The tab's session owns it and tells it about the tab's
// lifecycle in phases: every state goes through one phase before any goes through the next, so
// all editors stop before anything is saved, and everything is saved and put aside before
// anything is reset. A state is made by its feature on first use, with the session it belongs to.
class TabState {
public:
    virtual ~TabState() = default;

    // The tab takes commands again: it was selected, or shows its new item while selected.
    virtual void resumeEditors() {}
    // First on leaving or ending: editors stop taking commands and give up focus.
    virtual void stopEditors() {}
    // Edits waiting for a pause are written now.
    virtual void saveNow() {}
    // The item is about to change; the session still shows it. What should come back when the
    // tab shows the item again is put aside.
    virtual void keepItem() {}
    // Observers pause until a screen asks again.
    virtual void pauseObservation() {}
    // Work the user started for the item stops: answers, playback, dictation.
    virtual void stopActivity() {}
    // The item's state becomes a fresh item's; next is the section the tab shows next.
    virtual void resetItem([[maybe_unused]] MacSection next) {}
    // The tab shows its new item: what was put aside for it comes back.
    virtual void restoreItem() {}

    // The tab is closed: waiting edits are written now and started saves run to their end, even
    // after the session is gone. Returns how to drop those saves, or nothing when none runs.
    virtual TabWorkCanceller closeSaves() { return {}; }
    // The session ends for the account reset: every save is dropped.
    virtual void dropSaves() {}
    // Last when the session ends: what the state keeps is let go.
    virtual void release() {}
};

} // namespace keldra
