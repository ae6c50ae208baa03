/*
 * Ties a warning box to the host's flag and trashes the selection once the user agrees. The flag
 * and dialog_ are the shared state: refresh() compares them, then opens or closes the box. A
 * button click leads to confirm() or cancel(), and both finish in close(), which forgets the box
 * before lowering the flag.
 */
#include "ui/MacBulkTrashConfirmModifier.h"

#include "core/Detached.h"

#include <QMessageBox>
#include <QPushButton>

namespace keldra {

MacBulkTrashConfirmModifier::MacBulkTrashConfirmModifier(QWidget* content, Binding<bool> isPresented,
                                                         Binding<QSet<QString>> selectedIds, Delete onDelete)
    : QObject(content)
    , content_(content)
    , isPresented_(std::move(isPresented))
    , selectedIds_(std::move(selectedIds))
    , onDelete_(std::move(onDelete))
{
}

MacBulkTrashConfirmModifier::~MacBulkTrashConfirmModifier()
{
    // The box is a child of content_, not of this object, so it has to be deleted here. If
    // content_ destroyed it first, the QPointer is null and the delete does nothing.
    delete dialog_;
}

void MacBulkTrashConfirmModifier::refresh()
{
    if (isPresented_.get() && !dialog_)
        present();
    else if (!isPresented_.get() && dialog_)
        close();
}

void MacBulkTrashConfirmModifier::present()
{
    const qsizetype count = selectedIds_.get().size();
    dialog_ = new QMessageBox(content_);
    dialog_->setObjectName(QStringLiteral("bulk-trash-confirm"));
    dialog_->setIcon(QMessageBox::Warning);
    dialog_->setTextFormat(Qt::PlainText);
    dialog_->setText(tr("Move %1 Items to Trash?").arg(count));
    dialog_->setInformativeText(tr("%1 items will be moved to the trash.").arg(count));
    QPushButton* trash = dialog_->addButton(tr("Trash %1 Items").arg(count), QMessageBox::DestructiveRole);
    trash->setObjectName(QStringLiteral("bulk-trash-confirm-trash"));
    QPushButton* cancelButton = dialog_->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("bulk-trash-confirm-cancel"));
    // Return falls on Cancel, so a stray key press trashes nothing.
    dialog_->setDefaultButton(cancelButton);
    dialog_->setEscapeButton(cancelButton);
    // Every answer, Escape included, comes as a button click before the box closes itself.
    connect(dialog_, &QMessageBox::buttonClicked, this, [this, trash](QAbstractButton* button) {
        if (button == trash)
            confirm();
        else
            cancel();
    });
    dialog_->open();
}

void MacBulkTrashConfirmModifier::confirm()
{
    if (!dialog_)
        return;
    // Copied before the selection is emptied; read afterwards, the set handed to onDelete_ would
    // be empty.
    const QSet<QString> ids = selectedIds_.get();
    selectedIds_.set({});
    close();
    if (onDelete_)
        detach([onDelete = onDelete_, ids]() -> QCoro::Task<void> { co_await onDelete(ids); },
            QStringLiteral("MacBulkTrashConfirmModifier"));
}

void MacBulkTrashConfirmModifier::cancel()
{
    if (dialog_)
        close();
}

void MacBulkTrashConfirmModifier::close()
{
    QMessageBox* dialog = dialog_;
    // Cleared before the flag is lowered, so a refresh() run in answer to that change finds no box
    // and does not close it twice.
    dialog_ = nullptr;
    dialog->disconnect(this);
    dialog->hide();
    // Deletion waits for the event loop because close() can run inside the box's own buttonClicked
    // signal.
    dialog->deleteLater();
    if (isPresented_.get())
        isPresented_.set(false);
}

} // namespace keldra
