/*
 * Keeps two records for a slot: the shortcut bound to it, and whether the desktop holds a live
 * registration for it. Registering and unregistering change both, suspending empties only the live
 * set, and resuming grabs from the bindings whatever is not live. The backend speaks in raw
 * numeric ids, so its callbacks are turned back into slots here before they reach onPress or
 * onRefused.
 */
#include "search/HotKeyCenter.h"

#include "platform/hotkeys/HotKeyBackend.h"

namespace keldra {

namespace {

constexpr int noBackend = -50;

// An id that belongs to no slot gives none, and the callbacks then drop the event.
std::optional<GlobalShortcutSlot> slotOf(quint32 id)
{
    for (GlobalShortcutSlot slot : global_shortcut_slot::all) {
        if (global_shortcut_slot::raw(slot) == id)
            return slot;
    }
    return std::nullopt;
}

} // namespace

HotKeyCenter::HotKeyCenter(std::unique_ptr<HotKeyBackend> backend) : backend_(std::move(backend))
{
    // Without a backend grab fails before it marks a slot live, so the release calls in unregister
    // and suspend, which test no pointer, are not reached.
    if (!backend_)
        return;
    backend_->pressed = [this](quint32 id, const HotKeyPress& press) {
        if (const std::optional<GlobalShortcutSlot> slot = slotOf(id))
            this->press(*slot, press);
    };
    backend_->refusedLate = [this](quint32 id) {
        // A late refusal counts only while the slot is live: after unregister or suspend the erase
        // finds nothing and nobody is told. The binding stays, so resume tries it again.
        const std::optional<GlobalShortcutSlot> slot = slotOf(id);
        if (!slot || live_.erase(*slot) == 0)
            return;
        if (onRefused)
            onRefused(*slot);
    };
    backend_->describe = [](quint32 id) {
        const std::optional<GlobalShortcutSlot> slot = slotOf(id);
        return slot ? global_shortcut_slot::title(*slot) : QString();
    };
}

HotKeyCenter::~HotKeyCenter() = default;

HotKeyCenter::Registration HotKeyCenter::grab(const GlobalShortcut& shortcut, GlobalShortcutSlot slot)
{
    if (!backend_)
        return Registration::failed(noBackend);
    const HotKeyBackend::Grab grabbed =
        backend_->grab(global_shortcut_slot::raw(slot), shortcut.keyCode, shortcut.modifiers);
    switch (grabbed.outcome) {
    case HotKeyBackend::Grab::Outcome::registered:
        live_.insert(slot);
        return {};
    case HotKeyBackend::Grab::Outcome::refused:
        return {Registration::Kind::refused, 0};
    case HotKeyBackend::Grab::Outcome::failed:
        break;
    }
    return Registration::failed(grabbed.code);
}

HotKeyCenter::Registration HotKeyCenter::registerShortcut(const GlobalShortcut& shortcut, GlobalShortcutSlot slot)
{
    // The old registration and binding go first, so a failed grab leaves the slot with neither; a
    // caller that wants the former shortcut back has to register it again.
    unregister(slot);
    const Registration registration = grab(shortcut, slot);
    if (registration.kind == Registration::Kind::registered)
        bindings_[slot] = shortcut;
    return registration;
}

void HotKeyCenter::unregister(GlobalShortcutSlot slot)
{
    if (live_.erase(slot) > 0)
        backend_->release(global_shortcut_slot::raw(slot));
    bindings_.erase(slot);
}

void HotKeyCenter::suspend()
{
    for (GlobalShortcutSlot slot : live_)
        backend_->release(global_shortcut_slot::raw(slot));
    live_.clear();
}

std::map<GlobalShortcutSlot, HotKeyCenter::Registration> HotKeyCenter::resume()
{
    std::map<GlobalShortcutSlot, Registration> failures;
    for (const auto& [slot, shortcut] : bindings_) {
        if (live_.contains(slot))
            continue;
        const Registration registration = grab(shortcut, slot);
        // A slot that fails keeps its binding, so a later resume tries it once more.
        if (registration.kind != Registration::Kind::registered)
            failures[slot] = registration;
    }
    return failures;
}

std::optional<GlobalShortcut> HotKeyCenter::binding(GlobalShortcutSlot slot) const
{
    const auto found = bindings_.find(slot);
    if (found == bindings_.end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> HotKeyCenter::keyName(quint32 keyCode) const
{
    return backend_ ? backend_->keyName(keyCode) : std::nullopt;
}

void HotKeyCenter::press(GlobalShortcutSlot slot, HotKeyPress press)
{
    // Stored before onPress runs, so the handler reads the time and token of this very press.
    lastPress_ = std::move(press);
    if (onPress)
        onPress(slot);
}

} // namespace keldra
