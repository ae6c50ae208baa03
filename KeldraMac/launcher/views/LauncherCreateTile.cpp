/*
 * Draws one tile and reports its selected state to assistive tools. The same label font and
 * paddings feed the size hints, the label's rectangle and the painting, so what is measured is
 * what is drawn. Colours are looked up at paint time, so a change of appearance or selection needs
 * just a repaint.
 */
#include "launcher/views/LauncherCreateTile.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal square = 40;
constexpr qreal squareRadius = 10;
constexpr int symbolSize = 17;
constexpr qreal spacing = 8;
constexpr qreal verticalPadding = 12;
constexpr qreal horizontalPadding = 6;

QFont labelFont()
{
    return Fonts::system(12, QFont::Medium);
}

} // namespace

LauncherCreateTile::LauncherCreateTile(LauncherCreateItem item, QWidget* parent)
    : QAbstractButton(parent)
    , item_(std::move(item))
{
    // The comma expression runs the describe call once, when the first tile is made; later tiles
    // skip it.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setObjectName(QStringLiteral("launcher-create-") + item_.id);
    setAccessibleName(launcher_create::groupTitle(item_.group) + QStringLiteral(", ") + item_.label);
    // A click leaves the keyboard focus where it was, so the user can go on typing in the filter
    // field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Every tile of a row, and the empty cells after a short row's tiles, take an equal share.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void LauncherCreateTile::setSelected(bool selected)
{
    // Without this return, each pass over the grid would announce unchanged tiles again.
    if (selected == selected_)
        return;
    selected_ = selected;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QColor LauncherCreateTile::labelColour() const
{
    return selected_ ? item_.iconColor.current() : Palette::bodyInk();
}

// With the constants above, the label starts at 12 + 40 + 8 = 60. The width stops at zero for a
// tile narrower than its padding.
QRectF LauncherCreateTile::labelRect() const
{
    const qreal top = verticalPadding + square + spacing;
    return {horizontalPadding, top, std::max(0.0, width() - 2 * horizontalPadding), QFontMetricsF(labelFont()).height()};
}

QString LauncherCreateTile::shownLabel() const
{
    return QFontMetricsF(labelFont()).elidedText(item_.label, Qt::ElideRight, labelRect().width());
}

// Height is 72 plus the label's line, rounded up so that a fractional font height isn't cut off.
QSize LauncherCreateTile::sizeHint() const
{
    const qreal labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(item_.label);
    const qreal height = 2 * verticalPadding + square + spacing + QFontMetricsF(labelFont()).height();
    return {int(std::ceil(std::max(square, labelWidth) + 2 * horizontalPadding)), int(std::ceil(height))};
}

QSize LauncherCreateTile::minimumSizeHint() const
{
    return {int(square + 2 * horizontalPadding), sizeHint().height()};
}

void LauncherCreateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred across the tile: at a width of 100 the square starts at x = 30.
    const QRectF tile((width() - square) / 2, verticalPadding, square, square);
    painter.setPen(Qt::NoPen);
    painter.setBrush(item_.iconBackground.current());
    painter.drawRoundedRect(tile, squareRadius, squareRadius);
    const QPixmap symbol = Symbols::pixmap(item_.icon, symbolSize, item_.iconColor.current(), devicePixelRatioF());
    const QSizeF symbolSide(symbolSize, symbolSize);
    painter.drawPixmap(QRectF(tile.center() - QPointF(symbolSize / 2.0, symbolSize / 2.0), symbolSide), symbol,
                       symbol.rect());
    painter.setFont(labelFont());
    painter.setPen(labelColour());
    painter.drawText(labelRect(), Qt::AlignHCenter | Qt::AlignVCenter, shownLabel());
}

} // namespace keldra
