#pragma once

#include "chat/MacComposeAttachmentsViewModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

namespace keldra {

class AppDependencies;

// The notes panel of a compose bar: a popup above the bar, made by the maker the memories feature
// sets, that attaches the chosen memory once and closes on a choice, its own dismissal or a click
// outside. Without a maker it opens nothing.
class ChatNotesPopover : public QObject {
    Q_OBJECT

public:
    // Makes the panel: the notes already attached, what to do with a pick and with a dismissal.
    using Maker = std::function<QWidget*(QSet<QString> alreadyAttachedIds,
                                         std::function<void(MacComposeAttachmentsViewModel::NoteReference)> onSelect,
                                         std::function<void()> onDismiss, const AppDependencies* deps,
                                         QWidget* parent)>;
    using Dependencies = std::function<const AppDependencies*()>;

    static void setMaker(Maker maker);
    static const Maker& maker();

    // The panel becomes a child of host and sits above anchor; the attachments outlive the popover.
    ChatNotesPopover(QWidget& host, QWidget& anchor, MacComposeAttachmentsViewModel& attachments, Dependencies deps,
                     QString panelName);

    bool isOpen() const { return isOpen_; }
    void setOpen(bool open);
    QWidget* panel() const { return panel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget& host_;
    QWidget& anchor_;
    MacComposeAttachmentsViewModel& attachments_;
    Dependencies deps_;
    QString panelName_;
    bool isOpen_ = false;
    QPointer<QWidget> panel_;
};

} // namespace keldra
