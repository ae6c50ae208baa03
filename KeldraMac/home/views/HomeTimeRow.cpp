/*
 * Draws a whole time row by hand, with no child widgets. titleRect is the shared measure:
 * heightForWidth derives the row's height from it and paintEvent places the title and detail by
 * it, so a change to the spacing must reach both. Time, symbol and the title's first line are
 * placed from one baseline. The item and its time text are fixed at construction.
 */
#include "home/views/HomeTimeRow.h"

#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int verticalPadding = 6;
constexpr int horizontalPadding = 12;
constexpr int timeWidth = 58;
constexpr int spacing = 8;
constexpr int symbolSize = 11;
constexpr int detailGap = 1;

QString symbolName(HomeTimeItem::Kind kind)
{
    switch (kind) {
    case HomeTimeItem::Kind::thread:
        return QStringLiteral("text.bubble");
    case HomeTimeItem::Kind::action:
        return QStringLiteral("checkmark.circle");
    case HomeTimeItem::Kind::memory:
        return QStringLiteral("waveform");
    case HomeTimeItem::Kind::event:
        return QStringLiteral("calendar");
    }
    // Reached only by a value outside the cases above, which then gets the calendar symbol.
    return QStringLiteral("calendar");
}

QFont rowTitleFont(bool subdued)
{
    return Fonts::named(subdued ? QStringLiteral("Charter-Roman") : QStringLiteral("Charter-Bold"), 13);
}

QFont rowTimeFont()
{
    return Fonts::system(11, QFont::Medium);
}

// Since the texts are painted, no labels expose them, and this joined string becomes the button's
// accessible name. A title "Review" at "9:00" with the detail "Room 2" gives "9:00, Review, Room
// 2".
QString accessibleText(const HomeTimeItem& item, const QString& time)
{
    QString text = time + QStringLiteral(", ") + item.title();
    if (const auto detail = item.detail())
        text += QStringLiteral(", ") + *detail;
    return text;
}

} // namespace

HomeTimeRow::HomeTimeRow(HomeTimeItem item, QString timeText, QWidget* parent)
    : QAbstractButton(parent)
    , item_(std::move(item))
    , timeText_(std::move(timeText))
{
    setObjectName(QStringLiteral("home-time-item"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleText(item_, timeText_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QRect HomeTimeRow::titleRect(int width) const
{
    // The title starts at 12 + 58 + 8 + 11 + 8 = 97. A row 240 wide leaves it 240 - 97 - 12 = 131,
    // and a very narrow one still measures with 20.
    const int left = horizontalPadding + timeWidth + spacing + symbolSize + spacing;
    const int available = std::max(20, width - left - horizontalPadding);
    const QFontMetrics metrics(rowTitleFont(item_.subdued()));
    const QString title = item_.title();
    // A single space stands in for an empty title, so that the row keeps the height of one line.
    QRect bounds = metrics.boundingRect(QRect(0, 0, available, metrics.lineSpacing() * 2), Qt::TextWordWrap,
                                        title.isEmpty() ? QStringLiteral(" ") : title);
    // A longer title is held to two lines here; painting into this rectangle then clips the rest.
    bounds.setHeight(std::min(bounds.height(), metrics.lineSpacing() * 2));
    return {left, verticalPadding, available, bounds.height()};
}

int HomeTimeRow::heightForWidth(int width) const
{
    int height = verticalPadding + titleRect(width).height();
    // The detail adds its line only when present, using the same font and gap as paintEvent.
    if (item_.detail())
        height += detailGap + QFontMetrics(Fonts::system(10)).height();
    return height + verticalPadding;
}

QSize HomeTimeRow::sizeHint() const
{
    // The height is worked out for the current width, but never for less than the 240 that the
    // hint asks for.
    return {240, heightForWidth(std::max(width(), 240))};
}

void HomeTimeRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Subdued items skip the fill and let the parent show through.
    if (!item_.subdued()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Palette::windowBackground());
    }
    const QRect title = titleRect(width());
    const QFontMetrics titleMetrics(rowTitleFont(item_.subdued()));
    const int baseline = title.top() + titleMetrics.ascent();

    painter.setFont(rowTimeFont());
    painter.setPen(Palette::mutedInk());
    // The time is shortened to its 58-point column so that it cannot run into the symbol.
    EqualDigits::draw(painter, QPointF(horizontalPadding, baseline), EqualDigits::elided(painter.font(), timeText_, timeWidth));

    const QColor symbolColor = item_.subdued() ? Palette::faintInk() : Palette::accent();
    const int symbolLeft = horizontalPadding + timeWidth + spacing;
    // The symbol's box runs from 10 above the baseline to 1 below it.
    Symbols::icon(symbolName(item_.kind()), symbolSize, symbolColor)
        .paint(&painter, QRect(symbolLeft, baseline - symbolSize + 1, symbolSize, symbolSize));

    painter.setFont(rowTitleFont(item_.subdued()));
    painter.setPen(item_.subdued() ? Palette::mutedInk() : Palette::ink());
    painter.drawText(title, Qt::TextWordWrap, item_.title());
    if (const auto detail = item_.detail()) {
        painter.setFont(Fonts::system(10));
        painter.setPen(Palette::faintInk());
        const QFontMetrics detailMetrics(painter.font());
        // QRect::bottom() is top + height - 1, so the extra 1 gives the title's true lower edge.
        // Adding the ascent turns the top of the detail line into the baseline that drawText
        // expects at a point.
        painter.drawText(QPoint(title.left(), title.bottom() + 1 + detailGap + detailMetrics.ascent()),
                         detailMetrics.elidedText(*detail, Qt::ElideRight, title.width()));
    }
}

} // namespace keldra
