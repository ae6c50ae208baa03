/*
 * A word-wrapping label whose size hint is the width of its text unwrapped, with the height that
 * follows from it.
 */
#include "ui/FittingLabel.h"

#include <QFontMetrics>

#include <cmath>

namespace keldra {

FittingLabel::FittingLabel(const QString& objectName, const QFont& font, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFont(font);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QSize FittingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up, since a width of 40 for an advance of 40.2 would wrap.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + margins.left()
        + margins.right() + 2 * margin();
    return {width, heightForWidth(width)};
}

} // namespace keldra
