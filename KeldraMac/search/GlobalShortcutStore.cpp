#include "search/GlobalShortcutStore.h"

#include "core/Defaults.h"
#include "search/HotKeyCenter.h"

namespace keldra {

QString GlobalShortcutStore::defaultsKey(GlobalShortcutSlot slot)
{
    return slot == GlobalShortcutSlot::search ? QStringLiteral("keldra.globalShortcut.search")
                                              : QStringLiteral("keldra.globalShortcut.create");
}

GlobalShortcutStore::GlobalShortcutStore(Defaults& defaults, std::shared_ptr<HotKeyCenter> center, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , center_(std::move(center))
{
}

// A slot whose shortcut is saved but not yet registered counts as unavailable.
GlobalShortcutStore::Status GlobalShortcutStore::status(GlobalShortcutSlot slot) const
{
    if (const auto it = statuses_.find(slot); it != statuses_.end())
        return it->second;
    return defaults_.string(defaultsKey(slot)) ? Status::unavailable : Status::none;
}

void GlobalShortcutStore::registerSaved()
{
    for (const GlobalShortcutSlot slot : {GlobalShortcutSlot::search, GlobalShortcutSlot::create}) {
        const std::optional<QString> saved = defaults_.string(defaultsKey(slot));
        const Status status = !saved                                  ? Status::none
                              : center_->registerShortcut(slot, *saved) ? Status::set
                                                                        : Status::unavailable;
        if (const auto it = statuses_.find(slot); it != statuses_.end() && it->second == status)
            continue;
        statuses_[slot] = status;
        emit statusChanged(slot);
    }
}

} // namespace keldra
