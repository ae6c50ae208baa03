#include "notebooks/views/NotebookCellRowView.h"

#include "notebooks/NotebookEditor.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace keldra {

NotebookCellRowView::NotebookCellRowView(NotebookCellRow cell, NotebookEditor& editor,
                                         std::function<void(const QString&)> onAsk,
                                         std::function<void(NotebookCommand)> onCommand, Pasteboard& pasteboard,
                                         QWidget* parent)
    : QWidget(parent), cell_(std::move(cell)), editor_(editor), onAsk_(std::move(onAsk)),
      onCommand_(std::move(onCommand)), pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("notebookCellRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("cellToolbar"));
    auto* tools = new QHBoxLayout(toolbar_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    QToolButton* done = addTool(QStringLiteral("checkmark"), QStringLiteral("Done editing (Esc)"),
                                QStringLiteral("doneEditing"), [this] { if (onCommand_) onCommand_(NotebookCommand::leave); });
    const auto showDone = [this, done] { done->setVisible(editor_.editingId() == cell_.id); };
    showDone();
    connect(&editor_, &NotebookEditor::editingChanged, done, showDone);
    if (onAsk_)
        addTool(QStringLiteral("bubble.left"), QStringLiteral("Ask about this cell"), QStringLiteral("askAboutCell"),
                [this] { onAsk_(cell_.source); });
    addTool(QStringLiteral("doc.on.doc"), QStringLiteral("Copy this cell"), QStringLiteral("copyCell"),
            [this] { copySource(); });
    addTool(QStringLiteral("arrow.up"), QStringLiteral("Move up (Ctrl-↑)"), QStringLiteral("moveCellUp"),
            [this] { send(NotebookCommand::moveUp); });
    addTool(QStringLiteral("arrow.down"), QStringLiteral("Move down (Ctrl-↓)"), QStringLiteral("moveCellDown"),
            [this] { send(NotebookCommand::moveDown); });
    addTool(QStringLiteral("trash"), QStringLiteral("Delete this cell (D D)"), QStringLiteral("deleteCell"),
            [this] { send(NotebookCommand::deleteCell); });
    toolbar_->hide();
    row->addWidget(toolbar_, 0, Qt::AlignTop);
    buildMenu();
}

QToolButton* NotebookCellRowView::addTool(const QString& symbol, const QString& help, const QString& objectName,
                                          std::function<void()> action)
{
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(help);
    const auto icon = [button, symbol] { button->setIcon(Symbols::icon(symbol, 12, Palette::secondaryLabel())); };
    icon();
    connect(&Appearance::shared(), &Appearance::changed, button, icon);
    connect(button, &QToolButton::clicked, this, std::move(action));
    toolbar_->layout()->addWidget(button);
    return button;
}

void NotebookCellRowView::buildMenu()
{
    menu_ = new QMenu(this);
    const struct {
        const char* title;
        NotebookCommand command;
    } items[] = {{"Insert Cell Above", NotebookCommand::insertAbove},
                 {"Insert Cell Below", NotebookCommand::insertBelow},
                 {"Move Up", NotebookCommand::moveUp},
                 {"Move Down", NotebookCommand::moveDown}};
    for (const auto& item : items) {
        const NotebookCommand command = item.command;
        connect(menu_->addAction(QString::fromUtf8(item.title)), &QAction::triggered, this, [this, command] { send(command); });
    }
    menu_->addSeparator();
    QAction* remove = menu_->addAction(QStringLiteral("Delete Cell"));
    remove->setObjectName(QStringLiteral("deleteCellItem"));
    remove->setIcon(Symbols::icon(QStringLiteral("trash"), 12, Palette::red()));
    connect(remove, &QAction::triggered, this, [this] { send(NotebookCommand::deleteCell); });
}

void NotebookCellRowView::send(NotebookCommand command)
{
    editor_.setSelectedId(cell_.id);
    editor_.setPendingDelete(false);
    if (onCommand_)
        onCommand_(command);
}

void NotebookCellRowView::copySource()
{
    pasteboard_.setContents(PasteboardContents{cell_.source, std::nullopt});
    copied_ = true;
}

void NotebookCellRowView::enterEvent(QEnterEvent* event)
{
    toolbar_->show();
    QWidget::enterEvent(event);
}

void NotebookCellRowView::leaveEvent(QEvent* event)
{
    toolbar_->hide();
    QWidget::leaveEvent(event);
}

void NotebookCellRowView::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
}

} // namespace keldra
