/*
 * Measures and paints the digest's row in the home list: a round mark on the left, and beside it a
 * column of title, summary and footer. height() and paint() add up the same constants and font
 * heights separately, so a change to the spacing in one must be made in the other. Both wrap the
 * summary through summaryLines() at the width left beside the mark, which keeps the measured and
 * the drawn line counts equal.
 */
#include "home/views/MacDigestRow.h"

#include "core/ServerDate.h"
#include "home/DigestDate.h"
#include "platform/DateFormatter.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr qreal markSize = 22;
constexpr qreal markSpacing = 8;
constexpr qreal columnSpacing = 6;
constexpr qreal footerTopPadding = 2;
// A shorter summary still takes the room of two lines, so rows with one and with two lines come
// out equally high.
constexpr int minimumSummaryLines = 2;
constexpr int maximumSummaryLines = 3;

// Entries of the shared palette the row draws with, beside those the palette names itself.
constexpr std::size_t accentSoft = 22;
constexpr std::size_t accentTextStrong = 29;
constexpr std::size_t accentText = 30;
constexpr std::size_t textBody = 35;

const QColor markFill = Color::fromHex(0x344A40);

QColor paletteColor(std::size_t entry, bool dark)
{
    return Palette::shared()[entry].resolve(dark);
}

QFont titleFont(bool unread)
{
    return Fonts::system(13, unread ? QFont::DemiBold : QFont::Medium);
}

QFont summaryFont()
{
    return Fonts::system(12);
}

QFont badgeFont()
{
    return Fonts::system(10, QFont::DemiBold);
}

QFont timeFont()
{
    return Fonts::system(11);
}

qreal footerHeight()
{
    // The 4 is the badge's vertical padding, 2 above and 2 below its text. paintFooter() adds the
    // same 4 to the badge, which would otherwise outgrow the height reserved here.
    return std::max(QFontMetricsF(badgeFont()).height() + 4, QFontMetricsF(timeFont()).height());
}

} // namespace

MacDigestRow::MacDigestRow(APIDailyDigest digest, bool isUnread, bool isSelected)
    : digest_(std::move(digest))
    , isUnread_(isUnread)
    , isSelected_(isSelected)
{
}

QString MacDigestRow::timeText(const APIDailyDigest& digest)
{
    const auto revised = parseServerDate(digest.revisedAt);
    if (!revised)
        return DigestDate::shortLabel(digest.localDate);
    // ICU's short style: Qt's short format carries seconds in some locales ("07:00:00").
    return date_formatter::shortTime(*revised, QTimeZone::systemTimeZone(), QLocale());
}

QStringList MacDigestRow::summaryLines(qreal width) const
{
    const QString summary = digest_.summaryLine();
    const QFont font = summaryFont();
    QTextLayout layout(summary, font);
    QTextOption option;
    // A word wider than the column is broken inside the word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maximumSummaryLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it must be set before textStart() and
        // textLength() are used and before the next createLine().
        line.setLineWidth(width);
        // True on the third pass, when two lines are already gathered (2 + 1 == 3).
        if (lines.size() + 1 == maximumSummaryLines) {
            // The last line shown takes the rest of the summary, cut with an ellipsis when it runs on.
            const QString rest = summary.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line was wrapped.
        lines << summary.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int MacDigestRow::summaryLineCount(qreal width) const
{
    // Gives the lines to reserve, not the lines there are: a summary of one line counts as 2.
    return std::clamp(static_cast<int>(summaryLines(width).size()), minimumSummaryLines, maximumSummaryLines);
}

qreal MacDigestRow::height(qreal width) const
{
    // The column paint() draws in: a row 300 wide leaves 300 - 22 - 8 = 270. A row narrower than
    // the mark and its gap gives 0 rather than a negative width.
    const qreal columnWidth = std::max<qreal>(0, width - markSize - markSpacing);
    const qreal title = QFontMetricsF(titleFont(isUnread_)).height();
    const qreal summary = QFontMetricsF(summaryFont()).lineSpacing() * summaryLineCount(columnWidth);
    // The terms follow the steps of y in paint(): title, gap, summary, gap, the footer's extra
    // padding, footer.
    const qreal column = title + columnSpacing + summary + columnSpacing + footerTopPadding + footerHeight();
    return std::max(markSize, column);
}

void MacDigestRow::paintMark(QPainter& painter, QPointF topLeft, bool dark) const
{
    const QRectF disc(topLeft, QSizeF(markSize, markSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(markFill);
    painter.drawEllipse(disc);
    // The symbol is rendered for the device's pixel ratio so that it stays sharp on dense screens.
    // Its size is then read in device-independent units, since centring it by raw pixels would
    // shift it at a ratio of 2.
    const QPixmap sun = Symbols::pixmap(QStringLiteral("sun.horizon.fill"), 10, paletteColor(accentSoft, dark),
        painter.device()->devicePixelRatioF());
    const QSizeF sunSize = sun.deviceIndependentSize();
    painter.drawPixmap(QPointF(disc.center().x() - sunSize.width() / 2, disc.center().y() - sunSize.height() / 2), sun);
    if (!isUnread_)
        return;
    // The unread dot starts 3 units above and to the left of the mark, so it reaches outside the
    // row's area; the caller has to leave room there. Its outline in the panel colour sets it off
    // from the disc.
    const QRectF dot(topLeft - QPointF(3, 3), QSizeF(8, 8));
    painter.setBrush(Palette::shared()[Palette::Entry::accent].resolve(dark));
    painter.setPen(QPen(Palette::shared()[Palette::Entry::panelBackground].resolve(dark), 1.5));
    painter.drawEllipse(dot);
}

void MacDigestRow::paintFooter(QPainter& painter, const QRectF& area, bool dark) const
{
    // A digest without changes wears the mark's own colour, one with at least one change the
    // accent.
    const QColor badgeColor =
        digest_.changedCount() < 1 ? markFill : Palette::shared()[Palette::Entry::accent].resolve(dark);
    const QString label = digest_.shortLabel();
    const QFontMetricsF badgeMetrics(badgeFont());
    // The label gets 6 units on each side: a label 40 wide makes a badge of 52.
    const QRectF badge(area.left(), area.center().y() - (badgeMetrics.height() + 4) / 2,
        badgeMetrics.horizontalAdvance(label) + 12, badgeMetrics.height() + 4);
    // Only the copy is made faint; the label below is drawn in the full badge colour.
    QColor fill = badgeColor;
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(badgeColor);
    painter.setFont(badgeFont());
    painter.drawText(badge, Qt::AlignCenter, label);

    painter.setPen(Palette::shared()[Palette::Entry::secondaryText].resolve(dark));
    painter.setFont(timeFont());
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, timeText(digest_));
}

void MacDigestRow::paint(QPainter& painter, const QRectF& area, bool dark) const
{
    // The helpers change pen, brush and font freely; the restore at the end gives the caller its
    // painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintMark(painter, area.topLeft(), dark);

    const qreal left = area.left() + markSize + markSpacing;
    const qreal width = std::max<qreal>(0, area.right() - left);
    qreal y = area.top();

    const QFont title = titleFont(isUnread_);
    const qreal titleHeight = QFontMetricsF(title).height();
    painter.setFont(title);
    painter.setPen(isSelected_ ? paletteColor(accentTextStrong, dark)
                               : Palette::shared()[Palette::Entry::primaryText].resolve(dark));
    painter.drawText(QRectF(left, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Daily digest"));
    y += titleHeight + columnSpacing;

    const QFontMetricsF summaryMetrics(summaryFont());
    const QStringList lines = summaryLines(width);
    // The same clamp as summaryLineCount(), applied to the lines already at hand so that the text
    // is not laid out a second time. The footer thus keeps its place under a short summary.
    const qreal summaryHeight = summaryMetrics.lineSpacing()
        * std::clamp(static_cast<int>(lines.size()), minimumSummaryLines, maximumSummaryLines);
    painter.setFont(summaryFont());
    painter.setPen(isSelected_ ? paletteColor(accentText, dark) : paletteColor(textBody, dark));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(left, y + i * summaryMetrics.lineSpacing(), width, summaryMetrics.lineSpacing()),
            Qt::AlignLeft | Qt::AlignTop, lines[i]);
    y += summaryHeight + columnSpacing + footerTopPadding;

    paintFooter(painter, QRectF(left, y, width, footerHeight()), dark);
    painter.restore();
}

} // namespace keldra
