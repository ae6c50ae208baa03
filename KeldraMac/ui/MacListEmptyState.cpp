#include "ui/MacListEmptyState.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace keldra {

namespace {

constexpr int emptyStateMargin = 40;
constexpr int emptyStateSymbolBox = 34;
constexpr int emptyStateSpacing = 8;
constexpr int emptyStateSideInset = 16;
constexpr int textFlags = Qt::AlignHCenter | Qt::TextWordWrap;

QFont emptyStateTitleFont()
{
    return Fonts::named(QStringLiteral("Charter-Bold"), 17);
}

QFont emptyStateSubtitleFont()
{
    return Fonts::system(13);
}

// The text's height when wrapped to the width: a narrow list wraps rather than cuts it.
int wrappedHeight(const QString& text, const QFont& font, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 0), textFlags, text).height();
}

} // namespace

int MacListEmptyState::height(int width) const
{
    const int textWidth = width - 2 * emptyStateSideInset;
    return emptyStateMargin + emptyStateSymbolBox + emptyStateSpacing
        + wrappedHeight(title, emptyStateTitleFont(), textWidth) + emptyStateSpacing
        + wrappedHeight(subtitle, emptyStateSubtitleFont(), textWidth) + emptyStateMargin;
}

void MacListEmptyState::paint(QPainter& painter, const QRect& rect) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    int y = rect.top() + emptyStateMargin;
    const QPixmap image = Symbols::pixmap(symbol, 28, Palette::accent(), ratio);
    const QSize imageSize = image.deviceIndependentSize().toSize();
    painter.drawPixmap(rect.center().x() - imageSize.width() / 2, y, image);
    y += emptyStateSymbolBox + emptyStateSpacing;
    const int left = rect.left() + emptyStateSideInset;
    const int textWidth = rect.width() - 2 * emptyStateSideInset;
    const int titleHeight = wrappedHeight(title, emptyStateTitleFont(), textWidth);
    painter.setFont(emptyStateTitleFont());
    painter.setPen(Palette::headingInk());
    painter.drawText(QRect(left, y, textWidth, titleHeight), textFlags, title);
    y += titleHeight + emptyStateSpacing;
    painter.setFont(emptyStateSubtitleFont());
    painter.setPen(Palette::faintInk());
    painter.drawText(QRect(left, y, textWidth, wrappedHeight(subtitle, emptyStateSubtitleFont(), textWidth)),
                     textFlags, subtitle);
}

} // namespace keldra
