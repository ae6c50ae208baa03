/*
 * Lays out and paints one row of the Thread list, and gives its size, its star's click area and
 * its spoken text. layout() runs from top to bottom: the title, summary and mark steps each start
 * at the y the one before returned, and the mark step leaves the row's bottom in the result.
 * paint(), sizeHint() and starHitArea() all go through layout(), so what is drawn, measured and
 * clicked agrees as long as they are given the same track, state and width. Nothing is kept
 * between calls; the next meeting is looked up beforehand by MacThreadRowState::of() and travels
 * in the state.
 */
#include "threads/views/MacThreadRow.h"

#include "core/PlainTextFromMarkdown.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/views/ThreadNextMeetingBadge.h"
#include "threads/views/ThreadRowParts.h"
#include "ui/Color.h"
#include "ui/FavoriteStarButton.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr qreal titleSpacing = 8;
constexpr qreal markSpacing = 6;
constexpr qreal markLineTopPadding = 2;
constexpr qreal pillHorizontalPadding = 6;
constexpr qreal pillVerticalPadding = 2;
constexpr qreal pillRadius = 8;
constexpr qreal markSymbolSpacing = 3;
// Both the size the symbol is drawn at and the width pill() reserves for it, so the two stay in
// step.
constexpr int markSymbolSize = 9;
constexpr qreal timeSpacing = 8;

QFont sectionMarkFont()
{
    return Fonts::system(10, QFont::DemiBold);
}

QFont countFont()
{
    return Fonts::system(10, QFont::Medium);
}

QFont timeFont()
{
    return Fonts::system(11);
}


QColor titleColor(bool isSelected)
{
    return isSelected ? Palette::accentText() : Palette::primaryText();
}

QColor summaryColor(bool isSelected)
{
    return isSelected ? Palette::accentSecondaryText() : Palette::strongSecondaryText();
}

// Taken from the count font for every pill, the section's included, so that all pills on the line
// are equally high whatever their text.
qreal pillHeight()
{
    return QFontMetricsF(countFont()).height() + 2 * pillVerticalPadding;
}

// Places a pill at x on the mark line and returns it.
MacThreadRow::Mark pill(qreal x, qreal top, qreal height, QString symbol, QString text, const QFont& font,
                        QColor color, QColor background)
{
    // A text 20 wide gives a pill of 20 + 2 * 6 = 32; with a symbol it grows by 9 + 3 to 44.
    // paintMark() takes the same insets off again, so a change here has to be made there too.
    qreal width = QFontMetricsF(font).horizontalAdvance(text) + 2 * pillHorizontalPadding;
    if (!symbol.isEmpty())
        width += markSymbolSize + markSymbolSpacing;
    return {QRectF(x, top, width, height), std::move(symbol), std::move(text), color, background};
}

// Builds a pill for a count of at least 1 and moves x past it. For zero or less it leaves x alone,
// so the next pill takes the place and no gap shows.
std::optional<MacThreadRow::Mark> countPill(qint64 count, qreal& x, qreal top, qreal height, const QString& symbol,
                                            QColor color, QColor background)
{
    if (count < 1)
        return std::nullopt;
    MacThreadRow::Mark mark = pill(x, top, height, symbol, QString::number(count), countFont(), color, background);
    // QRectF::right() is left plus width, without the one-off of QRect: a pill at 10 that is 30
    // wide puts the next one at 46.
    x = mark.rect.right() + markSpacing;
    return mark;
}

// Draws the background, then the symbol if there is one, then the text. The font has to be the one
// the pill was measured with, or the text no longer fits its rect. Saving and restoring keeps the
// antialiasing, font and pen from reaching what is painted next.
void paintMark(QPainter& painter, const MacThreadRow::Mark& mark, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(mark.rect, pillRadius, pillRadius);
    painter.fillPath(shape, mark.background);
    QRectF content = mark.rect.adjusted(pillHorizontalPadding, pillVerticalPadding, -pillHorizontalPadding,
                                        -pillVerticalPadding);
    if (!mark.symbol.isEmpty()) {
        // The symbol is asked for at the device's pixel ratio so that it stays sharp on
        // high-density screens; a painter without a device counts as 1.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPointF corner(content.left(), content.center().y() - markSymbolSize / 2.0);
        painter.drawPixmap(corner, Symbols::pixmap(mark.symbol, markSymbolSize, mark.color, ratio));
        content.setLeft(content.left() + markSymbolSize + markSymbolSpacing);
    }
    painter.setFont(font);
    painter.setPen(mark.color);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mark.text);
    painter.restore();
}

// Built afresh from the state by layout, painting and the spoken text. As the state carries its
// own now, zone and locale, the badge measured and the badge painted are told against the same
// moment.
std::optional<ThreadNextMeetingBadge> badgeOf(const MacThreadRowState& state)
{
    if (!state.nextMeeting)
        return std::nullopt;
    return ThreadNextMeetingBadge(*state.nextMeeting, state.now, state.zone, state.locale);
}

// The title line: the title takes what the star leaves.
qreal layoutTitle(MacThreadRow::Layout& layout, const QRectF& column, const ThreadTrack& track)
{
    const QSizeF star = FavoriteStarButton::boxSize(StarPosition::titleRow);
    const QFontMetricsF metrics(thread_row::titleFont());
    // The line is as high as the taller of text and star, and the star is centred in it.
    const qreal height = std::max(metrics.height(), star.height());
    layout.star = QRectF(QPointF(column.right() - star.width(), column.top() + (height - star.height()) / 2), star);
    // In a column 200 wide with a star 20 wide the title gets 200 - 20 - 8 = 172. A column too
    // narrow for the star gives 0 instead of a negative width.
    layout.title = QRectF(column.left(), column.top(),
                          std::max<qreal>(0, column.width() - star.width() - titleSpacing), height);
    // Markdown marks are removed before eliding, so they neither take up width nor get cut in
    // half.
    layout.titleText = metrics.elidedText(plainTextFromMarkdown(track.title), Qt::ElideRight, layout.title.width());
    return layout.title.bottom() + thread_row::lineSpacing;
}

// Returns where the mark line starts. Without text it hands back top unchanged and leaves the
// summary unset, so the marks move up directly under the title.
qreal layoutSummary(MacThreadRow::Layout& layout, const QRectF& column, qreal top, const ThreadTrack& track)
{
    const QString text = MacThreadRow::summaryText(track);
    if (text.isEmpty())
        return top;
    layout.summaryLines = thread_row::summaryLines(text, column.width());
    layout.summary = QRectF(column.left(), top, column.width(), thread_row::summaryHeight(layout.summaryLines));
    return layout.summary->bottom() + thread_row::lineSpacing;
}

// The time ends at the column's edge and never runs under the pills that end at `marksRight`.
void layoutTime(MacThreadRow::Layout& layout, const QRectF& column, qreal top, qreal height, qreal marksRight,
                const QString& timestamp)
{
    const QFontMetricsF metrics(timeFont());
    // With the column ending at 300 and the marks at 220, the time has 300 - 220 - 8 = 72. Marks
    // that reach the edge leave 0.
    const qreal room = std::max<qreal>(0, column.right() - marksRight - timeSpacing);
    layout.timeText = metrics.horizontalAdvance(timestamp) <= room
                          ? timestamp
                          : metrics.elidedText(timestamp, Qt::ElideRight, room);
    // The rect is only as wide as the text, which puts the time flush against the right edge. The
    // cap at room holds even if the elided text measures wider than asked.
    const qreal width = layout.timeText.isEmpty() ? 0 : std::min(room, metrics.horizontalAdvance(layout.timeText));
    layout.time = QRectF(column.right() - width, top, width, height);
}

// Places the pills from left to right, with x as the running left edge of the next one, then gives
// the time what remains. The order decides who yields: section, memory and drafts take their full
// width, the meeting is cut to the space left, and the time comes last.
void layoutMarks(MacThreadRow::Layout& layout, const QRectF& column, qreal top, const ThreadTrack& track,
                 const MacThreadRowState& state)
{
    top += markLineTopPadding;
    const std::optional<ThreadNextMeetingBadge> badge = badgeOf(state);
    // The line is as high as its tallest part; pills that are lower are centred in it, while the
    // meeting and the time get the full height.
    const qreal height = std::max({pillHeight(), QFontMetricsF(timeFont()).height(),
                                   QFontMetricsF(countFont()).height()});

    const QColor sectionColor = MacThreadRow::sectionMarkColor(track.section);
    qreal x = column.left();
    layout.section = pill(x, top + (height - pillHeight()) / 2, pillHeight(), QString(),
                          MacThreadRow::sectionMarkText(track.section), sectionMarkFont(), sectionColor,
                          Color::withOpacity(sectionColor, 0.12));
    x = layout.section.rect.right() + markSpacing;
    const qreal pillTop = top + (height - pillHeight()) / 2;
    layout.memory = countPill(track.memoryCount, x, pillTop, pillHeight(), QStringLiteral("brain"),
                              Palette::mutedInk(), Palette::mutedSurface());
    layout.drafts = countPill(track.draftCount, x, pillTop, pillHeight(), QStringLiteral("doc.text"),
                              Palette::accent(), Color::withOpacity(Palette::accent(), 0.1));
    // The meeting shows whenever the store has one: the time gives way first, and only a row too
    // narrow for the whole badge elides its text.
    if (badge) {
        const qreal width = std::min(badge->width(countFont()), std::max<qreal>(0, column.right() - x));
        layout.meeting = QRectF(x, top, width, height);
        x = layout.meeting->right() + markSpacing;
    }
    // x already includes the gap after the last pill, so it is taken off again: a pill ending at
    // 180 left x at 186, and 180 is passed on.
    layoutTime(layout, column, top, height, x - markSpacing, track.timestamp);
    // Still the y of the row's bottom edge here; layout() turns it into a height.
    layout.height = top + height;
}

} // namespace

// Takes the meeting out of the store by the track's id, or none if the store has no entry for it.
// The state holds a copy, so later changes in the store show only in a state made anew. The braces
// fill the struct by position and must follow its field order.
MacThreadRowState MacThreadRowState::of(const ThreadTrack& track, bool isSelected, const Clock& clock,
                                        const QTimeZone& zone)
{
    const auto& meetings = ThreadNextMeetingsStore::shared().meetings();
    const auto found = meetings.find(track.id);
    return {isSelected, found == meetings.end() ? std::nullopt : std::optional(found->second), clock.now(), QLocale(),
            zone};
}

MacThreadRow::Layout MacThreadRow::layout(const QRectF& rect, const ThreadTrack& track,
                                          const MacThreadRowState& state)
{
    Layout result;
    result.disc = QRectF(rect.topLeft(), QSizeF(thread_row::discSide, thread_row::discSide));
    const QRectF column = thread_row::column(rect);
    qreal top = layoutTitle(result, column, track);
    top = layoutSummary(result, column, top, track);
    layoutMarks(result, column, top, track, state);
    // A row starting at 120 whose marks end at 190 is 70 high. Without this the height would grow
    // with the row's place in the list.
    result.height -= rect.top();
    return result;
}

// Lays the row out at the origin with no height, so layout() has to work downwards from the rect's
// top and must not lean on its bottom. Rounding up keeps a fractional height from clipping the
// last line: 61.2 becomes 62.
QSize MacThreadRow::sizeHint(const ThreadTrack& track, const MacThreadRowState& state, int width)
{
    return {width, int(std::ceil(layout(QRectF(0, 0, width, 0), track, state).height))};
}

// Rounded outwards to whole pixels, so the area covers the whole star. The rect must be the one
// the row was painted in.
QRect MacThreadRow::starHitArea(const QRect& rect, const ThreadTrack& track, const MacThreadRowState& state)
{
    return layout(QRectF(rect), track, state).star.toAlignedRect();
}

// Draws the parts where layout() put them. Selection changes only the title and summary colours;
// the marks, the star and the time are drawn the same either way.
void MacThreadRow::paint(QPainter& painter, const QRect& rect, const ThreadTrack& track,
                         const MacThreadRowState& state)
{
    const Layout parts = layout(QRectF(rect), track, state);
    thread_row::paintDisc(painter, parts.disc, track.iconColor, track.iconName);
    thread_row::paintText(painter, parts.title, thread_row::titleFont(), titleColor(state.isSelected),
                          parts.titleText);
    FavoriteStarButton::paintStar(painter, parts.star, track.isFavorite, StarPosition::titleRow);
    if (parts.summary)
        thread_row::paintSummary(painter, *parts.summary, summaryColor(state.isSelected), parts.summaryLines);
    paintMark(painter, parts.section, sectionMarkFont());
    for (const auto& mark : {parts.memory, parts.drafts}) {
        if (mark)
            paintMark(painter, *mark, countFont());
    }
    // The layout holds the meeting's rect but not its badge, so the badge is made again from the
    // same state; both are there or neither is.
    if (const auto badge = badgeOf(state); badge && parts.meeting)
        badge->paint(painter, *parts.meeting, countFont(), Palette::mutedInk());
    thread_row::paintText(painter, parts.time, timeFont(), Palette::secondaryText(), parts.timeText);
}

QString MacThreadRow::summaryText(const ThreadTrack& track)
{
    return plainTextFromMarkdown(track.statusHeadline.value_or(track.summary));
}

QString MacThreadRow::sectionMarkText(ThreadListSection section)
{
    switch (section) {
    case ThreadListSection::action:
        return QStringLiteral("Action owed");
    case ThreadListSection::other:
        return QStringLiteral("Unclear");
    case ThreadListSection::resolved:
        return QStringLiteral("Resolved");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // section is added but not handled.
    return {};
}

QColor MacThreadRow::sectionMarkColor(ThreadListSection section)
{
    switch (section) {
    case ThreadListSection::action:
        return Palette::accent();
    case ThreadListSection::other:
        return Palette::mutedInk();
    case ThreadListSection::resolved:
        return Palette::teal();
    }
    // An invalid QColor, for a value outside the enum.
    return {};
}

QString MacThreadRow::draftsLabel(qint64 count)
{
    return count == 1 ? QStringLiteral("1 draft") : QStringLiteral("%1 drafts").arg(count);
}

// Joins the parts in reading order and skips empty ones: a title "Budget" without summary, owed an
// action, with 2 drafts and the time 09:41 reads "Budget, Action owed, 2 drafts, 09:41". Title and
// time come from the track, so they are read in full even where the row elides them.
QString MacThreadRow::accessibleText(const ThreadTrack& track, const MacThreadRowState& state)
{
    QStringList parts{plainTextFromMarkdown(track.title)};
    if (const QString summary = summaryText(track); !summary.isEmpty())
        parts.append(summary);
    parts.append(sectionMarkText(track.section));
    if (track.draftCount >= 1)
        parts.append(draftsLabel(track.draftCount));
    if (const auto badge = badgeOf(state))
        parts.append(badge->accessibleLabel());
    if (!track.timestamp.isEmpty())
        parts.append(track.timestamp);
    return parts.join(QStringLiteral(", "));
}

} // namespace keldra
