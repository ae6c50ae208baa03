/*
 * Measures and paints transcript rows straight from the model's roles, without widgets. sizeHint
 * and paint go through the same helpers for the chip, the speaker tag and the wrapped text, so
 * that the height reported fits what is painted; a change of spacing in one must be made in the
 * other. The text layout is built anew for each measurement and each painting, and nothing is kept
 * between calls. Placeholder rows take their own branch in both, with bars in place of text.
 */
#include "recording/views/LiveTranscriptLineDelegate.h"

#include "api/models/SourceSpeaker.h"
#include "recording/LiveTranscriptModel.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace keldra {

namespace {

constexpr int liveRowPadding = 4;
constexpr int liveColumnSpacing = 12;
constexpr int liveLineSpacing = 4;
// The divider under each line: 6 above, the hairline, 6 below.
constexpr int liveDividerBlock = 13;
constexpr int placeholderBarHeight = 14;

QFont liveChipFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(9);
    font.setWeight(QFont::Medium);
    return font;
}

QFont liveSpeakerFont()
{
    return Fonts::system(10, QFont::DemiBold);
}

// Six either side of the time, three above and below. The width comes from EqualDigits because
// paintLine draws the time with it, and is rounded up so that no fraction is lost.
QSize liveChipSize(const QString& timeText)
{
    const QFontMetrics metrics(liveChipFont());
    return {static_cast<int>(std::ceil(EqualDigits::width(liveChipFont(), timeText))) + 12, metrics.height() + 6};
}

bool liveIsPlaceholder(const QModelIndex& index)
{
    return index.data(LiveTranscriptModel::KindRole).toInt() == int(LiveTranscriptModel::Kind::placeholder);
}

// The line's text wrapped to the width, a caret after the live one; lines 4 points apart.
std::unique_ptr<QTextLayout> liveTextLayout(const QModelIndex& index, int width)
{
    const bool live = index.data(LiveTranscriptModel::IsLiveRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    // The caret is a character of the laid-out text, so it wraps with the words and counts in the
    // height.
    auto layout = std::make_unique<QTextLayout>(live ? text + QStringLiteral("|") : text,
                                                Fonts::named(live ? QStringLiteral("Charter-Bold")
                                                                  : QStringLiteral("Charter-Roman"),
                                                             15));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // Colours the caret alone: for a text of 5 characters the range starts at 5 and covers 1.
    if (live) {
        QTextLayout::FormatRange caret;
        caret.start = int(text.size());
        caret.length = 1;
        caret.format.setForeground(Palette::accent());
        layout->setFormats({caret});
    }
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // A row narrower than its chip would leave zero or less for the text; the line gets at
        // least 1.
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height() + liveLineSpacing;
    }
    layout->endLayout();
    return layout;
}

// Taken from the bottom of the last line, so the gap added after it is left out: two lines of 18
// sit at 0 and 22 and give 40, not 44.
int liveTextHeight(const QTextLayout& layout)
{
    const int lines = layout.lineCount();
    return lines == 0 ? 0 : int(std::ceil(layout.lineAt(lines - 1).rect().bottom()));
}

// The tag's height and 2 below it. sizeHint adds this to the row and paintLine moves the text down
// by it.
int liveSpeakerBlock(const QModelIndex& index)
{
    return index.data(LiveTranscriptModel::SpeakerRole).isNull() ? 0 : QFontMetrics(liveSpeakerFont()).height() + 2;
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

int LiveTranscriptLineDelegate::textColumnLeft(const QString& timeText)
{
    return liveChipSize(timeText).width() + liveColumnSpacing;
}

QSize LiveTranscriptLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    if (liveIsPlaceholder(index)) {
        const bool first = index.data(LiveTranscriptModel::PlaceholderRole).toInt() == 0;
        // 8 of padding, two bars of 14 and 8 between them make 44; the first placeholder also has
        // a divider and is 57.
        return {width, 2 * liveRowPadding + 2 * placeholderBarHeight + 8 + (first ? liveDividerBlock : 0)};
    }
    const QString timeText = index.data(LiveTranscriptModel::TimeTextRole).toString();
    const int left = textColumnLeft(timeText);
    // Must be the width paintLine lays out with, or the text could wrap into another number of
    // lines than was measured.
    const std::unique_ptr<QTextLayout> layout = liveTextLayout(index, width - left);
    const int column = liveSpeakerBlock(index) + liveTextHeight(*layout);
    // The chip starts 2 below the padding and can reach further down than a single line of text,
    // so the taller of the two decides the row.
    const int chip = 2 + liveChipSize(timeText).height();
    return {width, 2 * liveRowPadding + std::max(column, chip) + liveDividerBlock};
}

void LiveTranscriptLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // The list paints its rows with one painter, so the font, pen and opacity set here must not
    // reach the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (liveIsPlaceholder(index))
        paintPlaceholder(*painter, option.rect, index.data(LiveTranscriptModel::PlaceholderRole).toInt());
    else
        paintLine(*painter, option.rect, index);
    painter->restore();
}

void LiveTranscriptLineDelegate::paintLine(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    const QString timeText = index.data(LiveTranscriptModel::TimeTextRole).toString();
    const QSize chipSize = liveChipSize(timeText);
    const QRectF chip(rect.left(), rect.top() + liveRowPadding + 2, chipSize.width(), chipSize.height());
    fillRounded(painter, chip, 4, Palette::orangeTint());
    QPainterPath border;
    // Inset by half the pen's width of 0.5, so the outline stays inside the chip.
    border.addRoundedRect(chip.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.setPen(QPen(Palette::orangeBorder(), 0.5));
    painter.drawPath(border);
    painter.setFont(liveChipFont());
    painter.setPen(Palette::accent());
    EqualDigits::draw(painter, chip, Qt::AlignCenter, timeText);

    const int left = rect.left() + textColumnLeft(timeText);
    int top = rect.top() + liveRowPadding;
    const QVariant speaker = index.data(LiveTranscriptModel::SpeakerRole);
    if (!speaker.isNull()) {
        const bool mine = speaker.toString() == source_speaker::toRaw(SourceSpeaker::mic);
        painter.setFont(liveSpeakerFont());
        painter.setPen(mine ? Palette::accent() : Palette::faintInk());
        const QFontMetrics metrics(liveSpeakerFont());
        painter.drawText(QPoint(left, top + metrics.ascent()), speakerText(index));
        top += liveSpeakerBlock(index);
    }
    const bool live = index.data(LiveTranscriptModel::IsLiveRole).toBool();
    const std::unique_ptr<QTextLayout> layout = liveTextLayout(index, rect.right() + 1 - left);
    painter.setPen(live ? Palette::ink() : Palette::bodyInk());
    layout->draw(&painter, QPointF(left, top));

    // QRect::bottom() is one less than the real lower edge, so 1 is added back. In a row 83 high
    // from 0 the hairline covers 76 to 77, leaving 6 below.
    const qreal divider = rect.bottom() + 1 - liveDividerBlock + 6;
    painter.fillRect(QRectF(rect.left(), divider, rect.width(), 1), Palette::border());
}

QString LiveTranscriptLineDelegate::speakerText(const QModelIndex& index)
{
    const QVariant speaker = index.data(LiveTranscriptModel::SpeakerRole);
    if (speaker.isNull())
        return {};
    return speaker.toString() == source_speaker::toRaw(SourceSpeaker::mic) ? tr("You") : tr("Others");
}

void LiveTranscriptLineDelegate::paintPlaceholder(QPainter& painter, const QRect& rect, int number) const
{
    const QColor fill = Palette::quietFill();
    painter.setOpacity(0.6);
    const qreal top = rect.top() + liveRowPadding;
    fillRounded(painter, QRectF(rect.left(), top + 2, 36, placeholderBarHeight), 4, fill);
    const qreal left = rect.left() + 36 + liveColumnSpacing;
    const qreal available = rect.right() + 1 - left;
    fillRounded(painter, QRectF(left, top, available, placeholderBarHeight), 4, fill);
    // Capped by the room there is: in a row 300 wide, 252 are available, so the first
    // placeholder's bar shrinks from 260 to 252 while another's keeps its 180.
    const qreal second = std::min<qreal>(number == 0 ? 260 : 180, available);
    fillRounded(painter, QRectF(left, top + placeholderBarHeight + 8, second, placeholderBarHeight), 4, fill);
    // The divider is drawn at full opacity, and only under the first placeholder, the one for
    // which sizeHint reserves the room.
    painter.setOpacity(1);
    if (number == 0)
        painter.fillRect(QRectF(rect.left(), rect.bottom() + 1 - liveDividerBlock + 6, rect.width(), 1), fill);
}

} // namespace keldra
