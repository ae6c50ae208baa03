#pragma once

#include <QPixmap>

class QLabel;
class QWidget;

namespace keldra::LaunchLogo {

// The program's logo scaled to fit the width, drawn at twice the resolution for sharp edges.
QPixmap pixmap(int width);
QLabel* label(int width, QWidget* parent);

} // namespace keldra::LaunchLogo
