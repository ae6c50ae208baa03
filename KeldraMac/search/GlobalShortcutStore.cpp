/*
 * Keeps three things in step for each slot: the shortcut saved in the defaults, its registration
 * with the hot key center, and the status that listeners see. start() brings the saved shortcuts
 * to life, and registerSaved() later repairs those that are no longer held. A new shortcut is
 * validated, then registered, and saved only once the registration has succeeded. Status changes
 * go through setStatus(), which signals real changes only.
 */
#include "search/GlobalShortcutStore.h"

#include "core/Defaults.h"
#include "search/HotKeyCenter.h"

#include <algorithm>
#include <array>

namespace keldra {

namespace {

struct Reserved {
    quint32 keyCode;
    quint32 modifiers;
    const char* owner;
};

constexpr quint32 cmd = GlobalShortcut::command;
constexpr quint32 shift = GlobalShortcut::shift;
constexpr quint32 opt = GlobalShortcut::option;
constexpr quint32 ctrl = GlobalShortcut::control;

// Matched on the exact key and modifiers, so each variant needs its own row: 48 is listed both
// with cmd and with shift and cmd.
constexpr std::array<Reserved, 15> reservedShortcuts{{
    {12, cmd, "Quit"},
    {13, cmd, "Close Window"},
    {4, cmd, "Hide"},
    {46, cmd, "Minimize"},
    {48, cmd, "the app switcher"},
    {48, shift | cmd, "the app switcher"},
    {49, cmd, "Spotlight"},
    {49, opt | cmd, "Spotlight"},
    {49, ctrl, "the input source switcher"},
    {49, ctrl | opt, "the input source switcher"},
    {20, shift | cmd, "Screenshot"},
    {21, shift | cmd, "Screenshot"},
    {23, shift | cmd, "Screenshot"},
    {43, cmd, "Settings"},
    {53, opt | cmd, "Force Quit"},
}};

// Meant for a registration that did not succeed: every kind other than refused is reported as
// failed, with its code.
GlobalShortcutRefusal refusalOf(const HotKeyCenter::Registration& registration)
{
    return registration.kind == HotKeyCenter::Registration::Kind::refused
        ? GlobalShortcutRefusal::of(GlobalShortcutRefusal::Kind::refusedBySystem)
        : GlobalShortcutRefusal::failed(registration.code);
}

} // namespace

GlobalShortcutStore::GlobalShortcutStore(Defaults& defaults, std::shared_ptr<HotKeyCenter> center,
                                         SystemShortcuts systemShortcuts, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , center_(std::move(center))
    , systemShortcuts_(std::move(systemShortcuts))
{
    // Handles a refusal that arrives after registration. The saved shortcut stays in the defaults
    // and only the status turns unavailable; a slot with nothing saved is left alone. The center
    // must not be null, and the destructor has to clear this handler because it captures this and
    // the shared center can outlive the store.
    center_->onRefused = [this](GlobalShortcutSlot slot) {
        if (const std::optional<GlobalShortcut> saved = status(slot).saved())
            setStatus(slot, GlobalShortcutStatus::unavailable(
                                *saved, GlobalShortcutRefusal::of(GlobalShortcutRefusal::Kind::refusedBySystem)));
    };
}

GlobalShortcutStatus GlobalShortcutStore::status(GlobalShortcutSlot slot) const
{
    const auto found = statuses_.find(slot);
    // A slot without an entry reads as none, so setting none on an untouched slot sends no signal.
    return found == statuses_.end() ? GlobalShortcutStatus::none() : found->second;
}

void GlobalShortcutStore::setStatus(GlobalShortcutSlot slot, GlobalShortcutStatus status)
{
    if (this->status(slot) == status)
        return;
    // Stored before the signal, so a receiver that calls status() gets the new value.
    statuses_[slot] = status;
    emit statusChanged(slot);
}

GlobalShortcutStore::~GlobalShortcutStore()
{
    center_->onRefused = nullptr;
}

std::optional<GlobalShortcut> GlobalShortcutStore::storedShortcut(GlobalShortcutSlot slot) const
{
    // An older string value, or anything else that is not the data, reads as no shortcut.
    const std::optional<QByteArray> data = defaults_.data(global_shortcut_slot::defaultsKey(slot));
    return data ? GlobalShortcut::fromData(*data) : std::nullopt;
}

// Leaves the defaults untouched: a shortcut that can't be registered now stays saved, is shown as
// unavailable and can be tried again later.
void GlobalShortcutStore::registerAndRecord(const GlobalShortcut& shortcut, GlobalShortcutSlot slot)
{
    const HotKeyCenter::Registration registration = center_->registerShortcut(shortcut, slot);
    setStatus(slot, registration.kind == HotKeyCenter::Registration::Kind::registered
                        ? GlobalShortcutStatus::set(shortcut)
                        : GlobalShortcutStatus::unavailable(shortcut, refusalOf(registration)));
}

void GlobalShortcutStore::start()
{
    for (GlobalShortcutSlot slot : global_shortcut_slot::all) {
        if (const std::optional<GlobalShortcut> saved = storedShortcut(slot))
            registerAndRecord(*saved, slot);
        else
            setStatus(slot, GlobalShortcutStatus::none());
    }
}

std::optional<GlobalShortcutRefusal> GlobalShortcutStore::validate(const GlobalShortcut& shortcut,
                                                                   GlobalShortcutSlot slot,
                                                                   const std::optional<GlobalShortcut>& other) const
{
    using Kind = GlobalShortcutRefusal::Kind;
    // Shift alone doesn't count. Shift+K has modifiers 0x200, which shares no bit with the mask
    // 0x1900, so it is refused.
    if ((shortcut.modifiers & (cmd | opt | ctrl)) == 0)
        return GlobalShortcutRefusal::of(Kind::needsModifier);
    for (const Reserved& reserved : reservedShortcuts) {
        if (reserved.keyCode == shortcut.keyCode && reserved.modifiers == shortcut.modifiers)
            return GlobalShortcutRefusal{Kind::reserved, QString::fromLatin1(reserved.owner), slot, 0};
    }
    // An empty optional never equals a shortcut, so an unused other slot passes.
    if (other == shortcut)
        return GlobalShortcutRefusal{Kind::sameAsOtherSlot, {}, global_shortcut_slot::other(slot), 0};
    // The list is fetched anew on each validation, so changes to the desktop's shortcuts are seen.
    // Without a callback this check finds nothing.
    const std::vector<SystemShortcut> system = systemShortcuts_ ? systemShortcuts_() : std::vector<SystemShortcut>{};
    if (std::find(system.begin(), system.end(), SystemShortcut{shortcut.keyCode, shortcut.modifiers}) != system.end())
        return GlobalShortcutRefusal::of(Kind::systemShortcut);
    return std::nullopt;
}

std::optional<GlobalShortcutRefusal> GlobalShortcutStore::set(const GlobalShortcut& shortcut, GlobalShortcutSlot slot)
{
    if (const auto refusal = validate(shortcut, slot, this->shortcut(global_shortcut_slot::other(slot))))
        return refusal;
    // Read from the defaults before anything changes, so that a failed attempt can fall back to
    // it.
    const std::optional<GlobalShortcut> previous = storedShortcut(slot);
    const HotKeyCenter::Registration registration = center_->registerShortcut(shortcut, slot);
    if (registration.kind == HotKeyCenter::Registration::Kind::registered) {
        // Written only after the registration succeeded, so a refused combination never replaces
        // the saved one.
        defaults_.setData(global_shortcut_slot::defaultsKey(slot), shortcut.toData());
        setStatus(slot, GlobalShortcutStatus::set(shortcut));
        return std::nullopt;
    }
    // The old shortcut is registered again and the outcome of that becomes the slot's status,
    // which may be unavailable. The caller still gets the refusal of the new shortcut.
    if (previous)
        registerAndRecord(*previous, slot);
    else
        setStatus(slot, GlobalShortcutStatus::none());
    return refusalOf(registration);
}

void GlobalShortcutStore::clear(GlobalShortcutSlot slot)
{
    center_->unregister(slot);
    defaults_.remove(global_shortcut_slot::defaultsKey(slot));
    setStatus(slot, GlobalShortcutStatus::none());
}

void GlobalShortcutStore::registerSaved()
{
    // Unlike start(), this skips a slot with nothing saved and leaves its status as it is. A slot
    // whose shortcut is still bound and live is not registered a second time.
    for (GlobalShortcutSlot slot : global_shortcut_slot::all) {
        const std::optional<GlobalShortcut> saved = storedShortcut(slot);
        if (!saved)
            continue;
        // A binding alone is not enough: resume() may have failed to grab it again.
        if (center_->binding(slot) == saved && center_->isLive(slot))
            setStatus(slot, GlobalShortcutStatus::set(*saved));
        else
            registerAndRecord(*saved, slot);
    }
}

} // namespace keldra
