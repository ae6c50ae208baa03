/*
 * A one-line text field that offers Return, the arrows, Escape and Backspace to callbacks before
 * it edits as usual. event() first claims keys from window shortcuts, then keyPressEvent() acts on
 * them. The owner pushes text and focus requests in through the two setters and hears of focus
 * changes through a callback.
 */
#include "memories/views/MacParticipantsTextField.h"

#include "ui/Fonts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace keldra {

MacParticipantsTextField::MacParticipantsTextField(Callbacks callbacks, int focusTick, QWidget* parent)
    : QLineEdit(parent)
    , callbacks_(std::move(callbacks))
    , tick_(focusTick)
{
    setFrame(false);
    setFont(Fonts::system(12));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // No fill of its own: the box behind it shows through.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MacParticipantsTextField::setTextIfChanged(const QString& text)
{
    // setText() moves the cursor to the end and clears the undo history even for equal text, so
    // writing back what was just typed would disturb the user.
    if (this->text() != text)
        setText(text);
}

void MacParticipantsTextField::setFocusTick(int focusTick)
{
    if (tick_ == focusTick)
        return;
    tick_ = focusTick;
    // Any change of tick, say 1 to 2, asks for focus once, on a later turn of the event loop. A
    // field hidden by then is skipped and not tried again.
    QTimer::singleShot(0, this, [field = QPointer<MacParticipantsTextField>(this)] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

QSize MacParticipantsTextField::sizeHint() const
{
    return {idealWidth, QLineEdit::sizeHint().height()};
}

QSize MacParticipantsTextField::minimumSizeHint() const
{
    return {idealWidth, QLineEdit::minimumSizeHint().height()};
}

bool MacParticipantsTextField::isOwnedKey(const QKeyEvent& event) const
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Escape:
        // An empty field leaves Escape to window shortcuts.
        return !text().isEmpty();
    default:
        return false;
    }
}

bool MacParticipantsTextField::event(QEvent* event)
{
    // A window shortcut on these keys must not take them from the field.
    if (event->type() == QEvent::ShortcutOverride && isOwnedKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void MacParticipantsTextField::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries the keypad modifier, so that one is ignored. With any other
    // modifier the switch gets 0 and the key goes to QLineEdit.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : 0) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (callbacks_.onSubmit)
            callbacks_.onSubmit();
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (callbacks_.onMove)
            callbacks_.onMove(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape and Backspace are used up only if the callback returns true; otherwise QLineEdit
        // handles them.
        if (callbacks_.onEscape && callbacks_.onEscape()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Backspace:
        if (text().isEmpty() && callbacks_.onBackspaceInEmptyField && callbacks_.onBackspaceInEmptyField()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void MacParticipantsTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Closing a context menu can report true again with no false before it.
    if (callbacks_.onFocusChange)
        callbacks_.onFocusChange(true);
}

void MacParticipantsTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu leaves the field editing.
    if (event->reason() != Qt::PopupFocusReason && callbacks_.onFocusChange)
        callbacks_.onFocusChange(false);
}

} // namespace keldra
