/*
 * Paints a flat tool button by hand and sizes it to fit its symbol, text and optional badge.
 * setFace stores the state, then asks for a new layout and a repaint; sizeHint and textRoom add up
 * the same parts, one to claim the width and the other to share out what was granted. The menu is
 * a child of the button and is refilled each time it is about to open.
 */
#include "memories/views/MemoryCalendarEventMenuButton.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal calendarFaceSpacing = 4;
constexpr int calendarSymbolSize = 11;
constexpr qreal calendarBadgePadding = 4;

QFont calendarBadgeFont()
{
    return Fonts::system(9, QFont::DemiBold);
}

QString calendarBadgeText()
{
    return QStringLiteral("auto").toUpper();
}

} // namespace

MemoryCalendarEventMenuButton::MemoryCalendarEventMenuButton(const QString& identifier,
                                                             std::function<void(QMenu&)> fillMenu, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(identifier);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* menu = new QMenu(this);
    // Clearing first keeps entries from piling up over repeated openings, and the filler sees the
    // state of the moment rather than that of construction.
    connect(menu, &QMenu::aboutToShow, this, [menu, fill = std::move(fillMenu)] {
        menu->clear();
        fill(*menu);
    });
    setMenu(menu);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MemoryCalendarEventMenuButton::setFace(const QString& text, bool isLinked, bool isAutomatic)
{
    // An unchanged face returns early, sparing the parent a new layout.
    if (text == this->text() && isLinked == isLinked_ && isAutomatic == isAutomatic_)
        return;
    setText(text);
    setAccessibleName(text);
    isLinked_ = isLinked;
    isAutomatic_ = isAutomatic;
    // Text, badge and link state all bear on the width, the last through the font weight, so a
    // repaint alone would leave the old size.
    updateGeometry();
    update();
}

QFont MemoryCalendarEventMenuButton::textFont() const
{
    return Fonts::system(12, isLinked_ ? QFont::Medium : QFont::Normal);
}

qreal MemoryCalendarEventMenuButton::badgeWidth() const
{
    return isAutomatic_ ? QFontMetricsF(calendarBadgeFont()).horizontalAdvance(calendarBadgeText()) + 2 * calendarBadgePadding : 0;
}

// With text 80 wide and a badge of 28, the width is 11 + 4 + 80 + 4 + 28 = 127. Rounding up keeps
// a fractional text width from being elided at the hinted size.
QSize MemoryCalendarEventMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    qreal width = calendarSymbolSize + calendarFaceSpacing + metrics.horizontalAdvance(text());
    if (isAutomatic_)
        width += calendarFaceSpacing + badgeWidth();
    return {int(std::ceil(width)), int(std::ceil(std::max<qreal>(metrics.height(), calendarSymbolSize)))};
}

// The reverse of sizeHint: at width 100 with a badge of 28, the text gets 100 - 15 - 32 = 53.
// Never negative, however narrow the button.
qreal MemoryCalendarEventMenuButton::textRoom() const
{
    const qreal taken = calendarSymbolSize + calendarFaceSpacing + (isAutomatic_ ? calendarFaceSpacing + badgeWidth() : 0);
    return std::max<qreal>(0, width() - taken);
}

QString MemoryCalendarEventMenuButton::shownText() const
{
    return QFontMetricsF(textFont()).elidedText(text(), Qt::ElideRight, textRoom());
}

void MemoryCalendarEventMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isLinked_ ? Palette::mutedInk() : Palette::faintInk();
    const qreal midY = height() / 2.0;
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("calendar"), calendarSymbolSize, ink, devicePixelRatioF());
    painter.drawPixmap(QRectF(0, midY - calendarSymbolSize / 2.0, calendarSymbolSize, calendarSymbolSize), symbol, symbol.rect());

    qreal x = calendarSymbolSize + calendarFaceSpacing;
    const QFontMetricsF metrics(textFont());
    const qreal textRoom = this->textRoom();
    const QString shown = shownText();
    painter.setFont(textFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textRoom, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (!isAutomatic_)
        return;

    // The badge follows the text as painted, not its full length. The cap at textRoom keeps it
    // inside: at width 100 with room 53 it starts no later than 15 + 53 + 4 = 72 and ends at 100.
    x += std::min(metrics.horizontalAdvance(shown), textRoom) + calendarFaceSpacing;
    const QFontMetricsF badgeMetrics(calendarBadgeFont());
    const QRectF badge(x, midY - badgeMetrics.height() / 2.0, badgeWidth(), badgeMetrics.height());
    QPainterPath shape;
    shape.addRoundedRect(badge, 3, 3);
    painter.fillPath(shape, Palette::quietFill());
    painter.setFont(calendarBadgeFont());
    painter.drawText(badge, Qt::AlignCenter, calendarBadgeText());
}

} // namespace keldra
