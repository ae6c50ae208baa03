/*
 * Draws a filter chip by hand on top of a push button. The constructor fixes title, lit state and
 * chevron, sizeHint measures the room they need, and paintEvent lays them out with the same
 * paddings and gap. Those constants therefore have to change for both at once, or the title and
 * chevron would no longer fit the capsule.
 */
#include "launcher/views/LauncherFilterChip.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int chipHorizontalPadding = 10;
constexpr int chipVerticalPadding = 5;
constexpr int chipChevronPoints = 8;
constexpr int chipChevronGap = 4;

} // namespace

LauncherFilterChip::LauncherFilterChip(const QString& objectName, const QString& title, bool on, bool chevron, QWidget* parent)
    : QPushButton(parent)
    , title_(title)
    , on_(on)
    , chevron_(chevron)
{
    setObjectName(objectName);
    // This text is never painted, since paintEvent draws title_ exactly as it was given.
    setText(Labels::menuText(title));
    setFont(Fonts::system(12, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LauncherFilterChip::sizeHint() const
{
    // A title 60 wide and 15 high with a chevron gives 60 + 4 + 8 + 20 = 92 by 15 + 10 = 25.
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(title_);
    int height = metrics.height();
    if (chevron_) {
        width += chipChevronGap + chipChevronPoints;
        height = std::max(height, chipChevronPoints);
    }
    return {width + 2 * chipHorizontalPadding, height + 2 * chipVerticalPadding};
}

QColor LauncherFilterChip::ink() const
{
    return on_ ? QColor(Qt::white) : Palette::labelGrey();
}

void LauncherFilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // A capsule: the ends are half circles whatever the height the title gives the chip.
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, on_ ? Palette::accent() : Palette::mutedSurface());
    if (!on_) {
        // Half a point in, so that the whole hairline lies on the chip.
        QPainterPath outline;
        outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.strokePath(outline, QPen(Palette::border(), 1));
    }
    const QRect content = rect().adjusted(chipHorizontalPadding, chipVerticalPadding, -chipHorizontalPadding, -chipVerticalPadding);
    painter.setPen(ink());
    painter.setFont(font());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    if (chevron_) {
        const QPixmap mark = Symbols::pixmap(QStringLiteral("chevron.down"), chipChevronPoints, ink(), devicePixelRatioF());
        const QSizeF size = mark.deviceIndependentSize();
        // QRect::right() is left + width - 1, so the 1 brings the mark to the true right edge.
        // Likewise rows 5 to 19 have the integer centre 12, and 0.5 more is their real middle.
        painter.drawPixmap(QPointF(content.right() + 1 - size.width(), content.center().y() + 0.5 - size.height() / 2), mark);
    }
}

} // namespace keldra
