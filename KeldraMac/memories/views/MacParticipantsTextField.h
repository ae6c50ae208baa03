#pragma once

#include <QLineEdit>

#include <functional>

namespace keldra {

// The borderless one-line field in which the participants box takes a name. The box provides the
// look; the field tells it of Return, Up, Down, Escape and Backspace on empty text before handling
// them itself, and of editing beginning and ending, and takes keyboard focus once for every new
// focus tick.
class MacParticipantsTextField : public QLineEdit {
public:
    struct Callbacks {
        // True when editing begins, false when it ends.
        std::function<void(bool)> onFocusChange;
        // Return; always consumed.
        std::function<void()> onSubmit;
        // Down (+1) and Up (-1); always consumed, so the caret never moves with them.
        std::function<void(int)> onMove;
        // Escape: true when handled; otherwise the key takes its usual way.
        std::function<bool()> onEscape;
        // Backspace while the text is empty: true when handled.
        std::function<bool()> onBackspaceInEmptyField;
    };

    static constexpr int idealWidth = 140;

    // A field made with a tick does not take focus for it.
    MacParticipantsTextField(Callbacks callbacks, int focusTick, QWidget* parent = nullptr);

    // The owner going away clears them first: taking focus from the field on its way out tells
    // the field that editing ended.
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    // Writes only a different text, so that the caret and selection stay.
    void setTextIfChanged(const QString& text);
    int focusTick() const { return tick_; }
    // A new value asks for focus once, after the current pass; a field in no shown window takes none.
    void setFocusTick(int focusTick);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether the key press is one the field hands to its owner first.
    bool isOwnedKey(const QKeyEvent& event) const;

    Callbacks callbacks_;
    int tick_;
};

} // namespace keldra
