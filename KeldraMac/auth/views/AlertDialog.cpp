#include "auth/views/AlertDialog.h"

#include <QLabel>
#include <QPushButton>

namespace keldra {

namespace {

QString buttonTitle(QString title)
{
    return title.replace(u'&', QLatin1String("&&"));
}

} // namespace

QMessageBox* AlertDialog::open(QWidget* parent, Spec spec)
{
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(spec.objectName);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(spec.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(spec.title);
    box->setInformativeText(spec.message);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* action = nullptr;
    if (spec.action)
        action = box->addButton(buttonTitle(*spec.action), QMessageBox::DestructiveRole);
    QPushButton* close = box->addButton(buttonTitle(spec.closeTitle), QMessageBox::RejectRole);
    box->setDefaultButton(close);
    box->setEscapeButton(close);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [action, onAction = spec.onAction](QAbstractButton* button) {
        if (button == action && onAction)
            onAction();
    });
    QObject::connect(box, &QMessageBox::finished, box, [onDismiss = spec.onDismiss] {
        if (onDismiss)
            onDismiss();
    });
    box->open();
    return box;
}

} // namespace keldra
