#pragma once

#include "search/GlobalShortcut.h"

#include <QObject>

#include <optional>
#include <variant>

namespace keldra {

class GlobalShortcutStore;

// Records the combination of one slot. While it records the hot keys are suspended, so pressing
// a shortcut already assigned is recorded instead of firing; the first key pressed ends it:
// Escape alone cancels, Delete or Forward Delete alone clears the slot, anything else goes to the
// store, which may refuse it. Main thread only.
class ShortcutRecorderModel : public QObject {
    Q_OBJECT

public:
    struct Cancel {};
    struct Clear {};
    using KeyOutcome = std::variant<GlobalShortcut, Cancel, Clear>;

    ShortcutRecorderModel(GlobalShortcutSlot slot, GlobalShortcutStore& store, QObject* parent = nullptr);
    ~ShortcutRecorderModel() override;

    GlobalShortcutSlot slot() const { return slot_; }
    GlobalShortcutStore& store() const { return store_; }
    bool isRecording() const { return isRecording_; }
    quint32 heldModifiers() const { return heldModifiers_; }
    const std::optional<QString>& refusalMessage() const { return refusalMessage_; }
    qint64 shakeCount() const { return shakeCount_; }

    void startRecording();
    void stopRecording();
    // One key event while recording: its virtual key code and modifier bits, and whether it only
    // changed the modifiers held.
    void handleKey(quint32 keyCode, quint32 modifiers, bool isFlagsChanged);
    void finish(const KeyOutcome& outcome);
    // The clear button: the slot loses its shortcut and the message goes.
    void clear();
    // "Type a shortcut…", the held modifiers and "…", the slot's shortcut, or "Record shortcut".
    QString displayText() const;
    // The message under the row: the last refusal, else the refusal of an unavailable slot.
    std::optional<QString> shownMessage() const;

Q_SIGNALS:
    void changed();
    void refused();

private:
    void setRefusal(std::optional<QString> message);

    GlobalShortcutSlot slot_;
    GlobalShortcutStore& store_;
    bool isRecording_ = false;
    quint32 heldModifiers_ = 0;
    std::optional<QString> refusalMessage_;
    qint64 shakeCount_ = 0;
};

} // namespace keldra
