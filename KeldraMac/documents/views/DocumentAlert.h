#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace keldra {

// An alert of the document screen, without buttons yet: the title shows inside the box too, where
// the desktop may draw no window title, and both texts read as plain text (document titles,
// server sentences and account names are outside text). It deletes itself once closed.
QMessageBox* documentAlert(const QString& objectName, const QString& title, const QString& message, QWidget* parent);

} // namespace keldra
