#include "documents/views/DocumentAlert.h"

#include <QLabel>
#include <QMessageBox>

namespace keldra {

QMessageBox* documentAlert(const QString& objectName, const QString& title, const QString& message, QWidget* parent)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    // The box gives its informative text no format of its own: it would guess rich text.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace keldra
