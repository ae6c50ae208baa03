/*
 * Measures, hit-tests and paints one transcript line. A row does not know where it stands: the
 * list passes in its rectangle, and the insets and columns here place everything within it. The
 * laid-out text is cached for one width and serves the exact height, the character under a point
 * and the painting, while a cheaper guess stands in until a row is laid out. Segment and player
 * are held by pointer and must outlive the row. Playing state is read from the player at each
 * call, so a repaint is enough to show a change.
 */
#include "memories/views/MacTranscriptSegmentRow.h"

#include "core/TextSearch.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "recording/TranscriptLineStyle.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// From left to right a row has the play column, headingWidth for time and speaker mark, the text,
// and the trailing inset; textWidth and textOrigin must both follow this order.
constexpr int segmentPlayWidth = 24;
constexpr int segmentPlayHeight = 18;
constexpr int segmentPlaySymbol = 14;
constexpr int segmentTimeWidth = 44;
constexpr int segmentTrailingInset = 10;
constexpr int segmentLineSpacing = 2;
// Where the heading's time sits below the row's top inset.
constexpr int segmentHeadingTop = 2;

QFont segmentTextFont()
{
    return Fonts::system(MacTranscriptSegmentRow::textPointSize);
}

// Fixed-pitch digits line the times up down the column, as on the recording screen.
QFont segmentTimeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

// The text face's line height and average character width, for guessing the heights of rows
// not yet laid out; read once, as the metrics lock the font engine on every call.
struct SegmentTextMeasures {
    qreal lineHeight;
    qreal averageCharWidth;
};

const SegmentTextMeasures& segmentTextMeasures()
{
    static const SegmentTextMeasures measures = [] {
        const QFontMetricsF metrics(segmentTextFont());
        return SegmentTextMeasures{metrics.height(), metrics.averageCharWidth()};
    }();
    return measures;
}

// Fonts are looked up once: rows are measured by the thousand.
int segmentTimeLineHeight()
{
    static const int height = QFontMetrics(segmentTimeFont()).height();
    return height;
}

int segmentHoursTimeWidth()
{
    // In a fixed-pitch font all times with two-digit hours are equally wide, so one sample
    // measures them; the 2 adds a little slack.
    static const int width = QFontMetrics(segmentTimeFont()).horizontalAdvance(QStringLiteral("00:00:00")) + 2;
    return width;
}

int segmentHeadingHeight(const TranscriptLineShape& shape)
{
    // Without a heading the height is 0, so it drops out of the maximum taken for the row's
    // content.
    return shape.showsHeading ? segmentHeadingTop + segmentTimeLineHeight() : 0;
}

int segmentTextHeight(const QTextLayout& layout)
{
    const int lines = layout.lineCount();
    // The bottom of the last line leaves out the spacing that follows it. Rounding up keeps a
    // fraction from being cut off: 31.2 becomes 32.
    return lines == 0 ? 0 : int(std::ceil(layout.lineAt(lines - 1).rect().bottom()));
}

} // namespace

// The index counts all segments, not just the listed ones, because the player uses the same
// numbering. Only the segment's address is kept, so the vector holding it must not reallocate
// while the row lives.
MacTranscriptSegmentRow::MacTranscriptSegmentRow(int index, TranscriptLineShape shape,
                                                 const TranscriptSegmentDTO& segment, bool showHours,
                                                 std::shared_ptr<const TextSearch> search,
                                                 MacMemoryAudioPlayer& player)
    : index_(index)
    , shape_(shape)
    , segment_(&segment)
    , showHours_(showHours)
    , search_(std::move(search))
    , player_(&player)
{
}

MacTranscriptSegmentRow::~MacTranscriptSegmentRow() = default;
MacTranscriptSegmentRow::MacTranscriptSegmentRow(MacTranscriptSegmentRow&&) noexcept = default;
MacTranscriptSegmentRow& MacTranscriptSegmentRow::operator=(MacTranscriptSegmentRow&&) noexcept = default;

QString MacTranscriptSegmentRow::query() const
{
    return search_ ? search_->query() : QString();
}

std::optional<QString> MacTranscriptSegmentRow::timeLabel(const std::optional<double>& start, bool showHours)
{
    // Whole seconds must fit a 64-bit integer: beyond it, or not a number, there is no time to show.
    constexpr double integerLimit = 9223372036854775808.0;
    // The limit is 2^63, which a double holds exactly. It is excluded at the top but allowed at
    // the bottom, as a signed 64-bit integer runs from -2^63 to 2^63 - 1.
    if (!start || !std::isfinite(*start) || *start < -integerLimit || *start >= integerLimit)
        return std::nullopt;
    // A negative start is shown as zero: -3.5 becomes 0.
    return transcriptTimestamp(showHours, std::max(*start, 0.0));
}

// Time and speaker are read out for every row that has them, even where the heading is not
// painted, since a listener may land on a row in the middle of a group. Missing parts leave no
// extra space.
QString MacTranscriptSegmentRow::accessibleText() const
{
    QStringList parts;
    if (const std::optional<QString> time = timeLabel())
        parts.append(*time);
    if (const std::optional<TranscriptSpeaker> kind = transcriptSpeaker(segment_->speaker))
        parts.append(*kind == TranscriptSpeaker::you ? QObject::tr("You") : QObject::tr("Others"));
    parts.append(segment_->text);
    return parts.join(u' ');
}

bool MacTranscriptSegmentRow::isActive() const
{
    return player_->activeSegmentIndex() == index_;
}

bool MacTranscriptSegmentRow::playButtonEnabled() const
{
    // A row without a start time has nowhere to play from. The same test decides whether the
    // button is painted, hit and obeyed.
    return player_->availability() == MacMemoryAudioPlayer::Availability::ready && segment_->startSeconds.has_value();
}

QString MacTranscriptSegmentRow::playSymbol() const
{
    // An active segment that is paused shows the play symbol again; playHelp uses the same
    // condition, so symbol and tooltip agree.
    return isActive() && player_->isPlaying() ? QStringLiteral("stop.circle") : QStringLiteral("play.circle");
}

QString MacTranscriptSegmentRow::playHelp() const
{
    return isActive() && player_->isPlaying() ? QObject::tr("Stop") : QObject::tr("Play from here");
}

QColor MacTranscriptSegmentRow::playColor() const
{
    return isActive() ? Palette::accent() : Palette::faintInk();
}

void MacTranscriptSegmentRow::pressPlay() const
{
    if (!playButtonEnabled())
        return;
    // The player pauses the segment that plays, else plays this one from its start.
    player_->play(index_);
}

int MacTranscriptSegmentRow::gapAbove() const
{
    // Separates a group from the one before it, so the very first row needs none. The gap belongs
    // to the row's height but lies outside its painted background.
    return shape_.isGroupStart && !shape_.isFirst ? 8 : 0;
}

int MacTranscriptSegmentRow::topInset() const
{
    // A later group's first row gets 8 + 8 = 16, the very first row 8, and a row that continues a
    // group 4.
    return gapAbove() + (shape_.isGroupStart ? 8 : 4);
}

int MacTranscriptSegmentRow::bottomInset() const
{
    return shape_.isGroupEnd ? 8 : 4;
}

int MacTranscriptSegmentRow::textWidth(int width) const
{
    // At least 1, so that a list narrower than its columns still gives a usable line width.
    return std::max(width - segmentPlayWidth - headingWidth - segmentTrailingInset, 1);
}

const QTextLayout& MacTranscriptSegmentRow::layout(int width) const
{
    // Only one width is kept. Asking for another replaces the layout, so a returned reference
    // lasts until then.
    if (layout_ && layoutWidth_ == width)
        return *layout_;
    const TranscriptHighlightedText text =
        search_ ? transcriptHighlightedText(segment_->text, *search_) : TranscriptHighlightedText{segment_->text, {}};
    layout_ = std::make_unique<QTextLayout>(text.text, segmentTextFont());
    QTextOption option;
    // A word longer than the line is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setFormats(text.formats);
    layout_->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        // The width must be set first: it decides which characters fit the line, and the line's
        // height is known only after that.
        line.setLineWidth(textWidth(width));
        line.setPosition(QPointF(0, y));
        y += line.height() + segmentLineSpacing;
    }
    layout_->endLayout();
    layoutWidth_ = width;
    return *layout_;
}

int MacTranscriptSegmentRow::height(int width) const
{
    // The tallest of the button, heading and text decides. For a later group of a single row in
    // which the button is tallest, this gives 16 + 18 + 8 = 42.
    const int content = std::max({segmentPlayHeight, segmentHeadingHeight(shape_), segmentTextHeight(layout(width))});
    return topInset() + content + bottomInset();
}

// Guesses from the character count without making a layout, which is what keeps thousands of rows
// cheap. It shares the insets and minimum heights with height(), so only the number of text lines
// can be off.
int MacTranscriptSegmentRow::estimatedHeight(int width) const
{
    const SegmentTextMeasures& measures = segmentTextMeasures();
    const qreal perLine = std::max<qreal>(textWidth(width) / measures.averageCharWidth, 1);
    // With 400 pixels of text width and 8 per character, 50 fit a line, so 120 characters take 3
    // lines; at 16 high that is 48 + 2 * 2 = 52. An empty text counts as one line.
    const int lines = std::max(1, int(std::ceil(segment_->text.size() / perLine)));
    const int text = int(std::ceil(lines * measures.lineHeight + (lines - 1) * segmentLineSpacing));
    return topInset() + std::max({segmentPlayHeight, segmentHeadingHeight(shape_), text}) + bottomInset();
}

QRect MacTranscriptSegmentRow::playButtonRect(const QRect& row, const TranscriptLineShape& shape)
{
    // Repeats the sum of topInset() for a shape passed in. The two must change together, or the
    // button no longer lines up with the first line of text.
    const int top = (shape.isGroupStart && !shape.isFirst ? 8 : 0) + (shape.isGroupStart ? 8 : 4);
    return {row.left(), row.top() + top, segmentPlayWidth, segmentPlayHeight};
}

QPoint MacTranscriptSegmentRow::textOrigin(const QRect& row) const
{
    return {row.left() + segmentPlayWidth + headingWidth, row.top() + topInset()};
}

int MacTranscriptSegmentRow::characterAt(const QRect& row, const QPoint& point) const
{
    const QTextLayout& text = layout(row.width());
    if (text.lineCount() == 0)
        return 0;
    const QPointF local = QPointF(point - textOrigin(row));
    // Starting from the last line lets a point below all the text fall there; a point above the
    // text stops at the first line.
    QTextLine line = text.lineAt(text.lineCount() - 1);
    for (int i = 0; i < text.lineCount(); ++i) {
        if (local.y() < text.lineAt(i).rect().bottom()) {
            line = text.lineAt(i);
            break;
        }
    }
    return line.xToCursor(local.x());
}

bool MacTranscriptSegmentRow::isOverText(const QRect& row, const QPoint& point) const
{
    const QPoint origin = textOrigin(row);
    // Covers the whole text column, including the blank end of a short line, so a drag can begin
    // there, but not the gap between groups. The lower edge is not tested, as the caller has
    // already chosen the row by y.
    return point.x() >= origin.x() && point.x() < row.right() - segmentTrailingInset && point.y() >= row.top() + gapAbove();
}

void MacTranscriptSegmentRow::paint(QPainter& painter, const QRect& row, std::optional<Selection> selection) const
{
    // The list paints all its rows with one painter, so pen, font and hints must not leak into the
    // next row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    const QColor fill = transcriptRowBackground(shape_, active);
    if (fill.alpha() != 0) {
        // An active row gets 8 at both ends. Otherwise only the edge where a group starts or ends
        // gets 8, and a row inside a group gets 0 at both.
        const qreal top = active || shape_.isGroupStart ? 8 : 0;
        const qreal bottom = active || shape_.isGroupEnd ? 8 : 0;
        const QRectF block(row.left(), row.top() + gapAbove(), row.width(), row.height() - gapAbove());
        painter.fillPath(transcriptBlockPath(block, top, bottom), fill);
    }
    paintPlayButton(painter, row);
    paintHeading(painter, row);
    // Set after the heading, which leaves its own pen behind; the text is drawn with whatever pen
    // is current.
    painter.setPen(transcriptLineTextColor(shape_, active));
    QList<QTextLayout::FormatRange> selected;
    // A click without a drag gives equal ends and draws no selection.
    if (selection && selection->to > selection->from) {
        QTextLayout::FormatRange range;
        range.start = selection->from;
        range.length = selection->to - selection->from;
        range.format.setBackground(Palette::selectionBlue());
        range.format.setForeground(Qt::white);
        selected.append(range);
    }
    // The selection is passed only for this drawing, so dragging never forces the text to be laid
    // out again.
    layout(row.width()).draw(&painter, QPointF(textOrigin(row)), selected);
    painter.restore();
}

void MacTranscriptSegmentRow::paintPlayButton(QPainter& painter, const QRect& row) const
{
    if (!playButtonEnabled())
        return;
    const QRect button = playButtonRect(row);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPixmap symbol = Symbols::pixmap(playSymbol(), segmentPlaySymbol, playColor(), ratio);
    // The integer centre of an even-sized rectangle falls short by a pixel, hence the + 1. In a
    // button 24 wide at 0 the centre is 11, so the symbol starts at 11 + 1 - 7 = 5 and leaves 5 on
    // either side.
    const QPointF at(button.center().x() + 1 - segmentPlaySymbol / 2.0, button.center().y() + 1 - segmentPlaySymbol / 2.0);
    painter.drawPixmap(at, symbol);
}

void MacTranscriptSegmentRow::paintHeading(QPainter& painter, const QRect& row) const
{
    if (!shape_.showsHeading)
        return;
    const int left = row.left() + segmentPlayWidth;
    const int top = row.top() + topInset() + segmentHeadingTop;
    const int lineHeight = segmentTimeLineHeight();
    // Hours widen the time; the speaker mark takes what is left of the column.
    const int timeWidth = showHours_ ? segmentHoursTimeWidth() : segmentTimeWidth;
    if (const std::optional<QString> time = timeLabel()) {
        painter.setFont(segmentTimeFont());
        painter.setPen(Palette::faintInk());
        // Right alignment keeps times of different lengths lined up at their last digits.
        painter.drawText(QRect(left, top, timeWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter, *time);
    }
    const std::optional<TranscriptSpeaker> kind = transcriptSpeaker(segment_->speaker);
    // A segment with no known speaker keeps its time but gets no mark.
    if (!kind)
        return;
    const bool others = *kind == TranscriptSpeaker::others;
    QColor colour = others ? Palette::lightBlue() : Palette::faintInk();
    if (others)
        colour.setAlphaF(0.8f);
    const QPixmap chevron = Symbols::pixmap(others ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"), 10,
                                            colour, painter.device()->devicePixelRatioF());
    const int columnLeft = left + timeWidth;
    const int columnWidth = headingWidth - timeWidth;
    // Centres the mark both ways in the rest of the column. It does not depend on a time being
    // shown, so marks stay in line down the list.
    painter.drawPixmap(QPointF(columnLeft + (columnWidth - 10) / 2.0, top + (lineHeight - 10) / 2.0), chevron);
}

} // namespace keldra
