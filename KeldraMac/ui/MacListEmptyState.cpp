#include "ui/MacListEmptyState.h"

#include "ui/Fonts.h"
#include "ui/KeptPixmap.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QHash>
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

// The text's height when wrapped to the width: a narrow list wraps rather than cuts it. Every
// paint and layout of an empty list asks again for the same few texts at the same widths, and
// each answer lays the text out anew: the answers are kept (main thread only).
int wrappedHeight(const QString& text, const QFont& font, int width)
{
    static QHash<QString, int> kept;
    const QString key = font.key() + u'|' + QString::number(width) + u'|' + text;
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    if (kept.size() >= 256)
        kept.clear();
    const int height = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 0), textFlags, text).height();
    kept.insert(key, height);
    return height;
}

} // namespace

int MacListEmptyState::height(int width) const
{
    const int textWidth = width - 2 * emptyStateSideInset;
    return emptyStateMargin + emptyStateSymbolBox + emptyStateSpacing
        + wrappedHeight(title, emptyStateTitleFont(), textWidth) + emptyStateSpacing
        + wrappedHeight(subtitle, emptyStateSubtitleFont(), textWidth) + (roomBelow ? emptyStateMargin : 0);
}

void MacListEmptyState::paint(QPainter& painter, const QRect& rect) const
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Lists paint their empty row at every repaint; its text would be laid out and shaped again
    // each time, so the face is kept per text, colours and size.
    const QString key = QStringLiteral("list-empty:") + symbol + u'\n' + title + u'\n' + subtitle + u'\n'
        + QString::number(symbolColor().rgba()) + u':' + QString::number(Palette::headingInk().rgba()) + u':'
        + QString::number(Palette::faintInk().rgba());
    drawKept(painter, rect.topLeft(), keptPixmap(key, rect.size(), ratio, [&](QPainter& face) {
                 paintFace(face, QRect(QPoint(), rect.size()), ratio);
             }));
}

QColor MacListEmptyState::symbolColor() const
{
    return symbolTone == SymbolTone::muted ? Palette::mutedInk() : Palette::accent();
}

void MacListEmptyState::paintFace(QPainter& painter, const QRect& rect, qreal ratio) const
{
    int y = rect.top() + emptyStateMargin;
    const QPixmap image = Symbols::pixmap(symbol, 28, symbolColor(), ratio);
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
