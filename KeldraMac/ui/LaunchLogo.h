#pragma once

#include <QPixmap>

class QLabel;
class QWidget;

namespace keldra::LaunchLogo {

// The program's logo scaled to fit the width, drawn at twice the resolution for sharp edges and
// brought down to the primary screen's pixel ratio.
QPixmap pixmap(int width);
QLabel* label(int width, QWidget* parent);

// Starts drawing the logo at this width on a worker: the first window shows it, and drawing the
// artwork is the largest cost of that window's build. The next pixmap of this width takes the
// drawing (waiting for it if need be); any other width is drawn where it is asked for.
void drawAhead(int width);

} // namespace keldra::LaunchLogo
