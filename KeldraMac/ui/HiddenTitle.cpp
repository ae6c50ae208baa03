/*
 * Titles a control by its accessible name and by a hidden buddy label; the control needs its
 * parent beforehand, as that parent owns the label.
 */
#include "ui/HiddenTitle.h"

#include <QLabel>

namespace keldra::accessibility {

QLabel* setHiddenTitle(QWidget& control, const QString& title)
{
    control.setAccessibleName(title);
    auto* label = new QLabel(title, control.parentWidget());
    label->setBuddy(&control);
    label->hide();
    return label;
}

} // namespace keldra::accessibility
