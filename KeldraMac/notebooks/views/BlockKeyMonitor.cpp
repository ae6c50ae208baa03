/*
 * Filters the key events of the whole application and lets the block selection take those it
 * wants. Each key passes three tests in turn: the event type, then the window and its focus, then
 * the selection's own takes. A taken key is first claimed as a shortcut override and then handled
 * as a press.
 */
#include "notebooks/views/BlockKeyMonitor.h"

#include "notebooks/BlockDragSelection.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace keldra {

namespace {

// With no focused widget every cast gives null and the answer is false. Read-only editors do not
// count as editing, so the selection still gets its keys there.
bool editingText(const QWidget* focus)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
}

} // namespace

BlockKeyMonitor::BlockKeyMonitor(BlockDragSelection* controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("blockKeyMonitor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

BlockKeyMonitor::~BlockKeyMonitor()
{
    qApp->removeEventFilter(this);
}

bool BlockKeyMonitor::watches(QObject* receiver) const
{
    // An application filter also sees objects that are not widgets, such as the native window; the
    // cast turns those away. controller_ becomes null by itself once the selection is destroyed.
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // Without a parent the monitor has no window of its own to watch.
    return widget && parentWidget() && controller_ && widget->window() == window()
        && !editingText(window()->focusWidget());
}

bool BlockKeyMonitor::eventFilter(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (!watches(receiver))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!controller_->takes(key->key(), key->modifiers()))
        return false;
    // Accepting the override keeps window shortcuts from taking the key; the press then comes here.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Acts on the press only, so one key stroke is not handled twice.
    controller_->handleKey(key->key(), key->modifiers());
    return true;
}

} // namespace keldra
