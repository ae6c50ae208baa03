#include "ui/MacListEmptyState.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace keldra {

namespace {

constexpr int emptyStateMargin = 40;
constexpr int emptyStateSymbolBox = 34;
constexpr int emptyStateSpacing = 8;

QFont emptyStateTitleFont()
{
    return Fonts::named(QStringLiteral("Charter-Bold"), 17);
}

QFont emptyStateSubtitleFont()
{
    return Fonts::system(13);
}

} // namespace

int MacListEmptyState::height()
{
    return emptyStateMargin + emptyStateSymbolBox + emptyStateSpacing + QFontMetrics(emptyStateTitleFont()).height()
        + emptyStateSpacing + QFontMetrics(emptyStateSubtitleFont()).height() + emptyStateMargin;
}

void MacListEmptyState::paint(QPainter& painter, const QRect& rect) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    int y = rect.top() + emptyStateMargin;
    const QPixmap image = Symbols::pixmap(symbol, 28, Palette::accent(), ratio);
    const QSize imageSize = image.deviceIndependentSize().toSize();
    painter.drawPixmap(rect.center().x() - imageSize.width() / 2, y, image);
    y += emptyStateSymbolBox + emptyStateSpacing;
    const int titleHeight = QFontMetrics(emptyStateTitleFont()).height();
    painter.setFont(emptyStateTitleFont());
    painter.setPen(Palette::headingInk());
    painter.drawText(QRect(rect.left(), y, rect.width(), titleHeight), Qt::AlignHCenter, title);
    y += titleHeight + emptyStateSpacing;
    painter.setFont(emptyStateSubtitleFont());
    painter.setPen(Palette::faintInk());
    painter.drawText(QRect(rect.left(), y, rect.width(), QFontMetrics(emptyStateSubtitleFont()).height()),
                     Qt::AlignHCenter, subtitle);
}

} // namespace keldra
