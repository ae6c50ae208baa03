#include "ui/NameEditDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

QDialog* makeNameEditDialog(QWidget* owner, const NameEditDialogNames& names, const QString& title, QLabel* message,
                            const QString& text, const QString& placeholder,
                            std::function<void(const QString&)> onEdit)
{
    auto* dialog = new QDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(names.dialog);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(message);
    auto* field = new QLineEdit(text, dialog);
    field->setObjectName(names.field);
    field->setPlaceholderText(placeholder);
    QObject::connect(field, &QLineEdit::textChanged, owner, std::move(onEdit));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QDialog::tr("Rename"), QDialogButtonBox::AcceptRole)->setObjectName(names.accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace keldra
