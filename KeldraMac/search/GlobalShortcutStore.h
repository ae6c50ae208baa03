#pragma once

#include "search/GlobalShortcutSlot.h"

#include <QObject>

#include <map>
#include <memory>

namespace keldra {

class Defaults;
class HotKeyCenter;

// The saved program-wide shortcuts and whether each could be registered. Main thread only.
class GlobalShortcutStore : public QObject {
    Q_OBJECT

public:
    // set: registered; unavailable: saved but not registrable; none: nothing saved.
    enum class Status { set, unavailable, none };

    static QString defaultsKey(GlobalShortcutSlot slot);

    GlobalShortcutStore(Defaults& defaults, std::shared_ptr<HotKeyCenter> center, QObject* parent = nullptr);

    HotKeyCenter& center() const { return *center_; }
    Status status(GlobalShortcutSlot slot) const;
    // Registers each saved shortcut with the hot-key center and records the slot's status.
    void registerSaved();

signals:
    void statusChanged(keldra::GlobalShortcutSlot slot);

private:
    Defaults& defaults_;
    std::shared_ptr<HotKeyCenter> center_;
    std::map<GlobalShortcutSlot, Status> statuses_;
};

} // namespace keldra
