#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QWidget;

namespace keldra {

// The object names of a rename dialog's parts, for lookups by tests and styling.
struct NameEditDialogNames {
    QString dialog;
    QString field;
    QString accept;
};

// A dialog asking for a new name: its title and the message above a field that starts at `text`, selected,
// then Cancel (also Escape) and Rename (also Return).
// Every edit goes to `onEdit` as typed; the caller handles `finished` and opens the dialog. The dialog
// takes over `message` and deletes itself on close.
QDialog* makeNameEditDialog(QWidget* owner, const NameEditDialogNames& names, const QString& title, QLabel* message,
                            const QString& text, const QString& placeholder,
                            std::function<void(const QString&)> onEdit);

} // namespace keldra
