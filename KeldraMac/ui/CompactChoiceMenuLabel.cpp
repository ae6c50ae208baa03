/*
 * Draws a pull-down button as icon, title and chevron in one row, replacing the tool button's own
 * painting. The widget is fixed at its size hint, so sizeHint() and paintEvent() must add up the
 * same insets, gaps and symbol sizes. A new title or appearance leads to a repaint, where colour
 * and symbols are fetched afresh.
 */
#include "ui/CompactChoiceMenuLabel.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal choiceSymbolSize = 15;
constexpr qreal chevronSize = 10;
constexpr qreal choiceSpacing = 5;
constexpr qreal choiceSideInset = 10;
constexpr int minimumLabelHeight = 44;

QFont choiceTitleFont()
{
    return Fonts::system(14, QFont::Medium);
}

} // namespace

CompactChoiceMenuLabel::CompactChoiceMenuLabel(QString systemImage, QString title, QWidget* parent)
    : QToolButton(parent)
    , systemImage_(std::move(systemImage))
    , title_(std::move(title))
{
    // A press opens the attached menu at once, with no separate click action.
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void CompactChoiceMenuLabel::setTitle(QString title)
{
    title_ = std::move(title);
    setAccessibleName(title_);
    // The fixed size policy ties the width to the hint, so the layout has to ask again or a longer
    // title would not fit.
    updateGeometry();
    update();
}

QSize CompactChoiceMenuLabel::sizeHint() const
{
    const QFontMetricsF metrics(choiceTitleFont());
    // The fixed parts come to 10 + 15 + 5 + 5 + 10 + 10 = 55, so a title 40.3 wide gives 95.3,
    // rounded up to 96.
    const qreal width = choiceSideInset + choiceSymbolSize + choiceSpacing + metrics.horizontalAdvance(title_)
        + choiceSpacing + chevronSize + choiceSideInset;
    // The label is at least 44 high and grows only if the font needs more.
    const qreal height = std::max<qreal>(minimumLabelHeight, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void CompactChoiceMenuLabel::paintEvent(QPaintEvent*)
{
    // The base class is not called, so the style draws no frame, hover effect or menu arrow of its
    // own.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Palette::mutedInk();
    const qreal midY = height() / 2.0;
    // x is the left edge of the next part and moves on by each part's width plus a gap.
    qreal x = choiceSideInset;
    const QPixmap icon = Symbols::pixmap(systemImage_, int(choiceSymbolSize), color, devicePixelRatioF());
    painter.drawPixmap(QRectF(x, midY - choiceSymbolSize / 2, choiceSymbolSize, choiceSymbolSize), icon, icon.rect());
    x += choiceSymbolSize + choiceSpacing;
    painter.setFont(choiceTitleFont());
    painter.setPen(color);
    const qreal titleWidth = QFontMetricsF(choiceTitleFont()).horizontalAdvance(title_);
    // The spare unit keeps rounding from clipping the last letter; x moves on by the bare width,
    // so the chevron does not shift.
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    x += titleWidth + choiceSpacing;
    const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), int(chevronSize), color, devicePixelRatioF());
    painter.drawPixmap(QRectF(x, midY - chevronSize / 2, chevronSize, chevronSize), chevron, chevron.rect());
}

} // namespace keldra
