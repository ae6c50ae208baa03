/*
 * Keeps the whole text in full_ and gives QLabel a copy elided to the present width, made anew on
 * every resize and font change.
 */
#include "ui/MiddleElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace keldra {

MiddleElidedLabel::MiddleElidedLabel(QString text, QWidget* parent)
    : QLabel(parent)
    , full_(std::move(text))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setToolTip(full_);
    setAccessibleName(full_);
    setText(full_);
}

QSize MiddleElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Measured from full_, since a hint taken from the elided copy would shrink with it and the
    // label would not grow back.
    return {fontMetrics().horizontalAdvance(full_) + margins.left() + margins.right() + 2, QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Room for one letter either side of the ellipsis; QLabel's own minimum would follow the shown
    // text and stop the label from shrinking.
    return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026M")), QLabel::sizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void MiddleElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void MiddleElidedLabel::fit()
{
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width()));
}

} // namespace keldra
