/*
 * Runs the recording of one shortcut slot as a small state machine over the shared store.
 * startRecording suspends the hot keys, handleKey tracks held modifiers until a real key arrives,
 * and finish passes the outcome to the store and ends the recording through stopRecording, which
 * resumes the hot keys. Views read displayText and shownMessage again on changed().
 */
#include "search/ShortcutRecorderModel.h"

#include "search/GlobalShortcutStore.h"
#include "search/HotKeyCenter.h"

namespace keldra {

namespace {

constexpr quint32 anyModifier =
    GlobalShortcut::command | GlobalShortcut::shift | GlobalShortcut::option | GlobalShortcut::control;
constexpr quint32 deleteKey = 51;
constexpr quint32 forwardDeleteKey = 117;
constexpr quint32 escapeKey = 53;

} // namespace

ShortcutRecorderModel::ShortcutRecorderModel(GlobalShortcutSlot slot, GlobalShortcutStore& store, QObject* parent)
    : QObject(parent), slot_(slot), store_(store)
{
    // The store reports every slot, so other slots' changes are filtered out. The parameter hides
    // the signal of the same name, hence this->changed().
    connect(&store_, &GlobalShortcutStore::statusChanged, this, [this](GlobalShortcutSlot changed) {
        if (changed == slot_)
            Q_EMIT this->changed();
    });
}

// A recording left running would keep the hot keys suspended.
ShortcutRecorderModel::~ShortcutRecorderModel() { stopRecording(); }

void ShortcutRecorderModel::startRecording()
{
    // Keeps suspend and resume paired: a second start does not suspend again, and stopRecording
    // resumes only after a start.
    if (isRecording_)
        return;
    isRecording_ = true;
    heldModifiers_ = 0;
    refusalMessage_.reset();
    store_.center().suspend();
    Q_EMIT changed();
}

void ShortcutRecorderModel::stopRecording()
{
    if (!isRecording_)
        return;
    // Reset before the store is called, so a status change it reports meanwhile already shows the
    // slot as not recording.
    isRecording_ = false;
    heldModifiers_ = 0;
    store_.center().resume();
    store_.registerSaved();
    Q_EMIT changed();
}

void ShortcutRecorderModel::handleKey(quint32 keyCode, quint32 modifiers, bool isFlagsChanged)
{
    if (!isRecording_)
        return;
    // Bits outside the four modifiers are dropped; otherwise such a bit would make a plain Escape
    // look like a combination.
    modifiers &= anyModifier;
    if (isFlagsChanged) {
        if (modifiers != heldModifiers_) {
            heldModifiers_ = modifiers;
            Q_EMIT changed();
        }
        return;
    }
    // Modifiers are tested first, so Delete or Escape held with one is recorded as a shortcut
    // instead of clearing or cancelling.
    if (modifiers != 0)
        finish(GlobalShortcut{keyCode, modifiers});
    else if (keyCode == deleteKey || keyCode == forwardDeleteKey)
        finish(Clear{});
    else if (keyCode == escapeKey)
        finish(Cancel{});
    else
        finish(GlobalShortcut{keyCode, 0});
}

void ShortcutRecorderModel::finish(const KeyOutcome& outcome)
{
    if (std::holds_alternative<Cancel>(outcome)) {
        stopRecording();
    } else if (std::holds_alternative<Clear>(outcome)) {
        stopRecording();
        clear();
    } else {
        const GlobalShortcut& shortcut = std::get<GlobalShortcut>(outcome);
        // Set while the hot keys are still suspended: the slot's own grab is not in the way.
        const std::optional<GlobalShortcutRefusal> refusal = store_.set(shortcut, slot_);
        // An accepted shortcut passes no message and so removes an earlier refusal.
        setRefusal(refusal ? std::optional(refusal->message(shortcut)) : std::nullopt);
        if (refusal) {
            // Counted and signalled for each refusal, even where setRefusal stays silent because
            // the message is the same. The recording is still on when refused() goes out.
            ++shakeCount_;
            Q_EMIT refused();
        }
        stopRecording();
    }
}

void ShortcutRecorderModel::clear()
{
    setRefusal(std::nullopt);
    store_.clear(slot_);
}

void ShortcutRecorderModel::setRefusal(std::optional<QString> message)
{
    if (message == refusalMessage_)
        return;
    refusalMessage_ = std::move(message);
    Q_EMIT changed();
}

QString ShortcutRecorderModel::displayText() const
{
    if (isRecording_) {
        if (heldModifiers_ == 0)
            return QStringLiteral("Type a shortcut…");
        return GlobalShortcut::modifierSymbols(heldModifiers_) + QStringLiteral("…");
    }
    if (const std::optional<GlobalShortcut> shortcut = store_.shortcut(slot_))
        return shortcut->displayText();
    return QStringLiteral("Record shortcut");
}

std::optional<QString> ShortcutRecorderModel::shownMessage() const
{
    // A refusal hides the slot's status until a recording starts, a shortcut is accepted or the
    // slot is cleared.
    if (refusalMessage_)
        return refusalMessage_;
    const GlobalShortcutStatus status = store_.status(slot_);
    if (status.kind == GlobalShortcutStatus::Kind::unavailable)
        return status.refusal.message(status.shortcut);
    return std::nullopt;
}

} // namespace keldra
