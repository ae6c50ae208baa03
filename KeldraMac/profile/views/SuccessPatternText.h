#pragma once

#include "ui/PaletteWidgets.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace keldra::success_pattern_text {

using Role = PaletteWidgets::Role;

// The system red at 80%, for failures.
QColor failure();

// A wrapped line of plain text in the role's colour, following the appearance.
QLabel* line(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent);

enum class ButtonStyle { prominent, bordered, borderless };
// A review control in the small size, following the appearance.
QPushButton* control(const QString& objectName, const QString& title, ButtonStyle style, QWidget* parent);

} // namespace keldra::success_pattern_text
