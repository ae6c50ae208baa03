/*
 * Builds the rename dialog from top to bottom: heading, message, field and button row. The text
 * leaves only through onEdit, change by change, while accept and reject carry just the outcome, so
 * the caller has to remember the last text it was given. The dialog is returned without being
 * shown.
 */
#include "ui/NameEditDialog.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Room for a meeting's or a Thread's usual title without scrolling the field.
constexpr int fieldWidthInCharacters = 44;

QLineEdit* makeNameField(QDialog& dialog, const NameEditDialogNames& names, const QString& text,
                         const QString& placeholder)
{
    auto* field = new QLineEdit(text, &dialog);
    field->setObjectName(names.field);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(Fonts::system(14));
    // Measured after the font is set, as the width depends on it: an average character of 8 gives
    // 8 * 44 = 352.
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * fieldWidthInCharacters);
    // Selected, so that the first key typed replaces the old name.
    field->selectAll();
    field->setFocus();
    return field;
}

QHBoxLayout* makeNameButtons(QDialog& dialog, const NameEditDialogNames& names)
{
    QPushButton* cancel = Labels::plainButton(names.dialog + QStringLiteral("-cancel"), QDialog::tr("Cancel"),
                                              Fonts::system(13), &dialog);
    // A focused auto-default button takes over Return; with this off, Rename stays the default
    // even while Cancel has the focus.
    cancel->setAutoDefault(false);
    QPushButton* rename = Labels::plainButton(names.accept, QDialog::tr("Rename"), Fonts::system(13, QFont::DemiBold),
                                              &dialog);
    // An alert's default: a Return in the field renames.
    rename->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(rename, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(rename);
    return row;
}

} // namespace

QDialog* makeNameEditDialog(QWidget* owner, const NameEditDialogNames& names, const QString& title, QLabel* message,
                            const QString& text, const QString& placeholder,
                            std::function<void(const QString&)> onEdit)
{
    auto* dialog = new QDialog(owner);
    // The pointer returned is dead once the dialog has closed, so a caller that keeps it needs a
    // guarded one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(names.dialog);
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    // Read once, here: the message must be non-null and already hold its text, and later changes
    // to it do not reach the description.
    dialog->setAccessibleDescription(message->text());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    // The dialog keeps to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Window managers differ in whether they show the title, so the card carries it too.
    QLabel* heading = Labels::plainText(names.dialog + QStringLiteral("-heading"), Fonts::system(15, QFont::Bold), dialog);
    heading->setText(title);
    layout->addWidget(heading);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Adding the label to the layout makes it a child of the dialog, which is how its ownership
    // passes.
    layout->addWidget(message);
    QLineEdit* field = makeNameField(*dialog, names, text, placeholder);
    // Connected once the field holds its first text, so that text is not reported as an edit. With
    // the owner as context, the calls end when it is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, owner, std::move(onEdit));
    layout->addWidget(field);
    layout->addLayout(makeNameButtons(*dialog, names));
    return dialog;
}

} // namespace keldra
