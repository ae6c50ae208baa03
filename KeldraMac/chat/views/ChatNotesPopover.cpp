/*
 * Opens and closes a popup panel built by one maker function that all popovers share. Picks,
 * dismissals and hides noticed by eventFilter() all end in setOpen(false), which returns at once
 * if the popover is already closed.
 */
#include "chat/views/ChatNotesPopover.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace keldra {

namespace {

constexpr QSize notesPopoverSize{360, 420};

ChatNotesPopover::Maker& notesPopoverMaker()
{
    static ChatNotesPopover::Maker maker;
    return maker;
}

} // namespace

void ChatNotesPopover::setMaker(Maker maker)
{
    notesPopoverMaker() = std::move(maker);
}

const ChatNotesPopover::Maker& ChatNotesPopover::maker()
{
    return notesPopoverMaker();
}

ChatNotesPopover::ChatNotesPopover(QWidget& host, QWidget& anchor, MacComposeAttachmentsViewModel& attachments,
                                   Dependencies deps, QString panelName)
    : QObject(&host)
    , host_(host)
    , anchor_(anchor)
    , attachments_(attachments)
    , deps_(std::move(deps))
    , panelName_(std::move(panelName))
{
}

void ChatNotesPopover::setOpen(bool open)
{
    if (open == isOpen_)
        return;
    // The flag changes before hide() below, so the Hide event finds it false and eventFilter()
    // schedules no second close.
    isOpen_ = open;
    if (!open) {
        if (panel_) {
            panel_->hide();
            // Deletion waits for the event loop because the close may come from one of the panel's
            // own callbacks.
            panel_->deleteLater();
        }
        panel_ = nullptr;
        return;
    }
    const Maker& make = maker();
    if (!make)
        return;
    QSet<QString> attached;
    for (const auto& note : attachments_.notes())
        attached.insert(note.id);
    QWidget* panel = make(
        attached,
        [this](MacComposeAttachmentsViewModel::NoteReference note) {
            attachments_.addNote(std::move(note));
            setOpen(false);
        },
        [this] { setOpen(false); }, deps_ ? deps_() : nullptr, &host_);
    if (!panel)
        return;
    panel->setObjectName(panelName_);
    // As a popup the panel is a window of its own despite its parent, so place() works in global
    // coordinates.
    panel->setWindowFlag(Qt::Popup);
    panel_ = panel;
    // A click outside closes the panel by itself: the popover hears of it and forgets it.
    panel->installEventFilter(this);
    place();
    panel->show();
}

// Above the compose bar, its bottom edge on the bar's top, as wide as the bar allows.
void ChatNotesPopover::place()
{
    // An anchor 300 wide gives a panel 300 wide, one 800 wide gives 360, and one of width 0 gives
    // 1.
    const QSize size(std::min(notesPopoverSize.width(), std::max(anchor_.width(), 1)), notesPopoverSize.height());
    const QPoint corner = anchor_.mapToGlobal(QPoint(24, 0));
    panel_->setGeometry(QRect(QPoint(corner.x(), corner.y() - size.height()), size));
}

bool ChatNotesPopover::eventFilter(QObject* watched, QEvent* event)
{
    // The close is put off to the next turn of the event loop, so the panel is not taken down
    // inside its own hide event.
    if (watched == panel_ && event->type() == QEvent::Hide && isOpen_)
        QTimer::singleShot(0, this, [this] { setOpen(false); });
    return QObject::eventFilter(watched, event);
}

} // namespace keldra
