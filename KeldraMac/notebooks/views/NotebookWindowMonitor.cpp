/*
 * Filters the whole application's events and picks out double clicks and plain Escapes meant for
 * the window that holds the cell column. Double clicks are reported but still travel on to the
 * views. An Escape can arrive twice, first as a shortcut check at the focus object and then as a
 * key press at the platform window, so offerEscape remembers the first answer in escape_ and asks
 * the handler once.
 */
#include "notebooks/views/NotebookWindowMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace keldra {

namespace {

// The cast is unchecked, so the caller must pass a key event; shortcut checks are of that class
// too.
bool isPlainEscape(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// A double click in text being edited selects a word there, so it is not the notebook's.
bool isEditableText(const QWidget* hit)
{
    // The widget hit is often the viewport inside a text view, hence the walk up the parents. The
    // first text widget found decides, and a read-only one leaves the double click to the
    // notebook. A null hit gives false.
    for (const QWidget* widget = hit; widget; widget = widget->parentWidget()) {
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            return !plain->isReadOnly();
        if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
            return !rich->isReadOnly();
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            return !line->isReadOnly();
        if (widget->isWindow())
            break;
    }
    return false;
}

} // namespace

NotebookWindowMonitor::NotebookWindowMonitor(QWidget* column, OnDoubleClick onDoubleClick, OnEscape onEscape)
    : QWidget(column), onDoubleClick_(std::move(onDoubleClick)), onEscape_(std::move(onEscape))
{
    setObjectName(QStringLiteral("notebookWindowMonitor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // An application filter sees the events of every window, which is why the handlers below first
    // check the receiver.
    qApp->installEventFilter(this);
}

NotebookWindowMonitor::~NotebookWindowMonitor()
{
    qApp->removeEventFilter(this);
}

void NotebookWindowMonitor::setHandlers(OnDoubleClick onDoubleClick, OnEscape onEscape)
{
    onDoubleClick_ = std::move(onDoubleClick);
    onEscape_ = std::move(onEscape);
}

bool NotebookWindowMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        return offerEscape(watched, event);
    case QEvent::MouseButtonDblClick:
        if (ownWindow(watched))
            reportDoubleClick(event);
        return false;
    default:
        return false;
    }
}

// Events reach the window's platform window once, before it hands them to its views; the shortcut
// check goes straight to the focused view, and only its first delivery counts (Qt passes an unused
// check on to the view's parents).
bool NotebookWindowMonitor::ownWindow(QObject* receiver) const
{
    if (!parentWidget())
        return false;
    if (auto* platformWindow = qobject_cast<QWindow*>(receiver))
        return platformWindow == window()->windowHandle();
    return false;
}

bool NotebookWindowMonitor::offerEscape(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QWindow* platformWindow = parentWidget() ? window()->windowHandle() : nullptr;
        if (!platformWindow || receiver != platformWindow->focusObject() || !isPlainEscape(event) || !onEscape_)
            return false;
        // The answer is kept for the key press that follows.
        escape_ = onEscape_() ? EscapeAnswer::taken : EscapeAnswer::declined;
        // A declined Escape goes on unaccepted, so a shortcut bound to it can still fire.
        if (escape_ == EscapeAnswer::declined)
            return false;
        event->accept();
        return true;
    }
    if (!ownWindow(receiver) || !isPlainEscape(event))
        return false;
    // Reading the answer also resets it, so it serves one press. Taken swallows the press;
    // declined lets it through without asking again.
    const EscapeAnswer answer = std::exchange(escape_, EscapeAnswer::none);
    if (answer != EscapeAnswer::none)
        return answer == EscapeAnswer::taken;
    // No shortcut check was answered for this press, so the handler is asked now.
    return onEscape_ && onEscape_();
}

void NotebookWindowMonitor::reportDoubleClick(QEvent* event) const
{
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !onDoubleClick_)
        return;
    if (isEditableText(window()->childAt(mouse->position().toPoint())))
        return;
    // The event's own position is relative to the window, so the point goes through global
    // coordinates into the column's. Clicks beside the column are dropped: in a column 600 wide, x
    // = -1 is ignored and x = 600 still counts.
    const QPointF point = parentWidget()->mapFromGlobal(mouse->globalPosition());
    if (point.x() >= 0 && point.x() <= parentWidget()->width() && point.y() >= 0 && point.y() <= parentWidget()->height())
        onDoubleClick_(point);
}

} // namespace keldra
