#pragma once

class QLabel;
class QString;
class QWidget;

namespace keldra::accessibility {

// Gives a control a title that is not shown. A combo box on Linux reads as its current choice and
// takes its title from the label that names it (the labelled-by relation), so the title is also a
// hidden label whose buddy is the control, beside it in the same parent.
QLabel* setHiddenTitle(QWidget& control, const QString& title);

} // namespace keldra::accessibility
