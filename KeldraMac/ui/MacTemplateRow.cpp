/*
 * Paints a template button by hand and measures it with the same numbers. textWidth gives the text
 * column's width to the height calculation, the subtitle's cut and the painting alike, so the
 * drawn text fits the measured height. Hover is kept in isHovered_, the pressed state comes from
 * the button itself, and a change of either asks for a repaint. A click runs the given action.
 */
#include "ui/MacTemplateRow.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/IconFillStyle.h"
#include "ui/Palette.h"
#include "ui/RowHighlightStyle.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal templateSideInset = 10;
constexpr qreal templateVerticalInset = 7;
constexpr qreal templateTileSide = 24;
constexpr qreal templateSpacing = 10;
constexpr qreal minimumSpacer = 8;
constexpr qreal accessorySize = 11;
constexpr qreal lineGap = 1;

QFont templateTitleFont()
{
    return Fonts::system(13);
}

QFont subtitleFont()
{
    return Fonts::system(11);
}

} // namespace

MacTemplateRow::MacTemplateRow(QString symbol, Color tint, QString title, QString subtitle,
                               std::optional<QString> accessory, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , tint_(std::move(tint))
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
    , accessory_(std::move(accessory))
{
    // The title and subtitle are painted rather than given to the button as text, so assistive
    // tools need them here.
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // An empty action is allowed: the click then does nothing here.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

std::optional<QColor> MacTemplateRow::currentBackground() const
{
    return RowHighlightStyle{isHovered_}.background(isDown());
}

QColor MacTemplateRow::accessoryColor() const
{
    return isHovered_ ? Palette::accent() : Palette::faintInk();
}

qreal MacTemplateRow::textWidth(int rowWidth) const
{
    // With an accessory a 300 wide row leaves 300 - 20 - 24 - 10 - 19 = 227 for the text, without
    // one 238. The floor of 1 keeps the wrapping width positive in a very narrow row.
    const qreal trailing = minimumSpacer + (accessory_ ? accessorySize : 0);
    return std::max(1.0, rowWidth - 2 * templateSideInset - templateTileSide - templateSpacing - trailing);
}

qreal MacTemplateRow::titleHeight(qreal width) const
{
    // The 1e6 height stands for unlimited room, so the wrapped text's own height comes back.
    return QFontMetricsF(templateTitleFont()).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, title_).height();
}

QString MacTemplateRow::shownSubtitle() const
{
    return QFontMetricsF(subtitleFont()).elidedText(subtitle_, Qt::ElideRight, textWidth(width()));
}

int MacTemplateRow::heightForWidth(int width) const
{
    // With a title 16 high and a subtitle 14 high the column is 31, more than the tile's 24, so
    // the row is 45 high. Rounding up keeps the last fraction of a line.
    const qreal column = titleHeight(textWidth(width)) + lineGap + QFontMetricsF(subtitleFont()).height();
    return int(std::ceil(std::max(templateTileSide, column) + 2 * templateVerticalInset));
}

QSize MacTemplateRow::sizeHint() const
{
    // Wide enough for both texts unwrapped: a text of 120 with an accessory gives 193, from which
    // textWidth takes back exactly 120.
    const qreal text = std::max(QFontMetricsF(templateTitleFont()).horizontalAdvance(title_),
        QFontMetricsF(subtitleFont()).horizontalAdvance(subtitle_));
    const int width = int(std::ceil(2 * templateSideInset + templateTileSide + templateSpacing + text + minimumSpacer
                                    + (accessory_ ? accessorySize : 0)));
    return {width, heightForWidth(width)};
}

QSize MacTemplateRow::minimumSizeHint() const
{
    // This is 62 by 38: the tile and its surrounds, without text or accessory.
    return {int(2 * templateSideInset + templateTileSide + templateSpacing + minimumSpacer),
            int(templateTileSide + 2 * templateVerticalInset)};
}

void MacTemplateRow::enterEvent(QEnterEvent* event)
{
    isHovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MacTemplateRow::leaveEvent(QEvent* event)
{
    isHovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MacTemplateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<QColor> background = currentBackground())
        painter.fillRect(rect(), *background);

    const qreal midY = height() / 2.0;
    const QRectF tile(templateSideInset, midY - templateTileSide / 2, templateTileSide, templateTileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IconFillStyle{tint_}.gradient(tile, Appearance::shared().isDark()));
    painter.drawRoundedRect(tile, 6, 6);
    const QPixmap glyph = Symbols::pixmap(symbol_, 12, Qt::white, devicePixelRatioF());
    // The pixmap is asked for at the screen's pixel ratio and drawn whole into a 12 point square,
    // so its size on the row does not depend on the ratio.
    painter.drawPixmap(QRectF(tile.center() - QPointF(6, 6), QSizeF(12, 12)), glyph, glyph.rect());

    const qreal textX = templateSideInset + templateTileSide + templateSpacing;
    const qreal width = textWidth(this->width());
    const qreal title = titleHeight(width);
    const qreal subtitle = QFontMetricsF(subtitleFont()).height();
    // Centres the text column on the tile's middle. In a row 45 high the middle is 22.5, and a
    // column of 31 starts at 7, the vertical inset.
    const qreal top = midY - (title + lineGap + subtitle) / 2;
    painter.setFont(templateTitleFont());
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(textX, top, width, title), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title_);
    painter.setFont(subtitleFont());
    painter.setPen(Palette::mutedInk());
    painter.drawText(QRectF(textX, top + title + lineGap, width, subtitle), Qt::AlignLeft | Qt::AlignTop, shownSubtitle());

    if (accessory_) {
        const QPixmap mark = Symbols::pixmap(*accessory_, int(accessorySize), accessoryColor(), devicePixelRatioF());
        const QRectF markRect(this->width() - templateSideInset - accessorySize, midY - accessorySize / 2, accessorySize,
                              accessorySize);
        painter.drawPixmap(markRect, mark, mark.rect());
    }
}

} // namespace keldra
