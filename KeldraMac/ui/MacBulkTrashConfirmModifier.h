#pragma once

#include "ui/Binding.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QWidget;

namespace keldra {

// The confirmation before trashing a multi-selection, shown over a list while the screen's flag
// says so. Confirming empties the selection at once and hands the ids taken before to the
// screen's delete operation, which runs on without the dialog waiting for it. Either answer
// lowers the flag.
class MacBulkTrashConfirmModifier : public QObject {
    Q_OBJECT

public:
    using Delete = std::function<QCoro::Task<void>(QSet<QString>)>;

    MacBulkTrashConfirmModifier(QWidget* content, Binding<bool> isPresented, Binding<QSet<QString>> selectedIds,
                                Delete onDelete);
    ~MacBulkTrashConfirmModifier() override;

    // Shows or closes the dialog to match the flag; the screen calls it after changing the flag.
    void refresh();
    // The dialog while it is shown.
    QMessageBox* dialog() const { return dialog_; }
    void confirm();
    void cancel();

private:
    void present();
    void close();

    QPointer<QWidget> content_;
    Binding<bool> isPresented_;
    Binding<QSet<QString>> selectedIds_;
    Delete onDelete_;
    QPointer<QMessageBox> dialog_;
};

} // namespace keldra
