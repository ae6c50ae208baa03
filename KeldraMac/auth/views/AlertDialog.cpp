#include "auth/views/AlertDialog.h"

#include <QCoreApplication>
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
    // The box deletes itself as it closes, and an action may take its parent with it (a sign-out
    // replaces the whole window's content): both callbacks run once Qt is done closing the box, the
    // action first, since it may read state that the dismissal clears. Each is its own event for the
    // parent, so a parent the action deleted drops the dismissal with its other pending events.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, action, context, onAction = spec.onAction, onDismiss = spec.onDismiss] {
                         if (onAction && action && box->clickedButton() == action)
                             QMetaObject::invokeMethod(context, onAction, Qt::QueuedConnection);
                         if (onDismiss)
                             QMetaObject::invokeMethod(context, onDismiss, Qt::QueuedConnection);
                     });
    box->open();
    return box;
}

} // namespace keldra
