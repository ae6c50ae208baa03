#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QLayout;
class QWidget;

namespace keldra::skill_view_parts {

// Empties a list of rows. The rows leave the widget tree at once and are deleted later, since the
// click that rebuilds the list may come from one of them.
void clearRows(QLayout& rows);
// A plain-text label inside a clickable row: clicks go through to the row, and it draws in its own
// text colour rather than the row button's.
QLabel* rowLabel(const QString& objectName, const QFont& font, QWidget* row);
// Escape runs the cancel action when there is one; tells whether it took the key.
bool cancelOnEscape(const QKeyEvent& event, const std::function<void()>& cancel);

} // namespace keldra::skill_view_parts
