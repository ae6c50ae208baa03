/*
 * Lays out and paints one list row without child widgets, so parts() is the one source of
 * rectangles for paintEvent. The room for the texts depends on how wide the time's words are, and
 * the subtitle's line count depends on that room: textRect feeds subtitleHeight, which feeds
 * heightForWidth. A single-shot timer keeps the time current: showEvent starts it, its timeout
 * starts it again, and hideEvent stops it. Title and subtitle lose their Markdown once, in the
 * constructor, and stay fixed afterwards.
 */
#include "search/views/SearchRow.h"

#include "core/Clock.h"
#include "core/PlainTextFromMarkdown.h"
#include "platform/DateFormatter.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace keldra {

namespace {

constexpr int horizontalInset = 16;
constexpr int verticalInset = 8;
constexpr int tileSide = 32;
constexpr int spacing = 12;
constexpr int lineGap = 2;
constexpr int subtitleLines = 2;

QFont titleFont()
{
    return Fonts::named(QStringLiteral("Charter-Bold"), 15);
}

QFont subtitleFont()
{
    return Fonts::system(13);
}

QFont timeFont()
{
    return Fonts::system(11);
}

// The text broken into lines of the width, the last kept line elided when more would follow.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // At the last allowed line the whole rest of the text goes to the elision, which leaves it
        // as it is when it fits. With a limit of two, the layout gives the first line and the
        // second is everything after it, cut to the width.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

SearchRow::SearchRow(QString icon, const QString& title, const QString& subtitle, std::optional<Timestamp> time,
                     QWidget* parent)
    : QAbstractButton(parent)
    , icon_(std::move(icon))
    , title_(plainTextFromMarkdown(title))
    , subtitle_(plainTextFromMarkdown(subtitle))
    , time_(time)
    , now_([] { return Clock::system().now(); })
    , tick_(new QTimer(this))
{
    // Single shot, since the right pause can change from one tick to the next.
    tick_->setSingleShot(true);
    connect(tick_, &QTimer::timeout, this, [this] {
        // New words for the time can be wider or narrower, which moves the subtitle's wrap and so
        // the row's height.
        updateGeometry();
        update();
        scheduleTick();
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(title_);
    if (!subtitle_.isEmpty())
        setAccessibleDescription(subtitle_);
}

QString SearchRow::timeText() const
{
    // A time at or before the default Timestamp counts as no time, here and in scheduleTick.
    if (!time_ || *time_ <= Timestamp{})
        return {};
    return date_formatter::relativeDuration(std::chrono::duration_cast<std::chrono::seconds>(now_() - *time_), QLocale());
}

// Seconds show while the time is within the hour, minutes after that.
void SearchRow::scheduleTick()
{
    if (!time_ || *time_ <= Timestamp{} || !isVisible())
        return;
    // The distance is absolute, so a time ahead of the clock is paced the same way: 59 minutes off
    // ticks by the second, exactly one hour off by the minute.
    const auto distance = std::chrono::abs(now_() - *time_);
    tick_->start(distance < std::chrono::hours(1) ? std::chrono::seconds(1) : std::chrono::minutes(1));
}

void SearchRow::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    update();
    // The row already counts as visible here, which scheduleTick requires.
    scheduleTick();
}

void SearchRow::hideEvent(QHideEvent* event)
{
    tick_->stop();
    QAbstractButton::hideEvent(event);
}

// Only left, top and width matter; the height stays 0 for the callers to work out. At 320 wide
// without a time the texts start at 60 and get 320 - 60 - 16 = 244; a time 50 wide takes 62 more
// and leaves 182. On a very narrow row the width stops at 20.
QRect SearchRow::textRect(int width) const
{
    const int left = horizontalInset + tileSide + spacing;
    const QString time = timeText();
    const int timeRoom = time.isEmpty() ? 0 : QFontMetrics(timeFont()).horizontalAdvance(time) + spacing;
    return {left, verticalInset, std::max(20, width - left - horizontalInset - timeRoom), 0};
}

int SearchRow::subtitleHeight(int width) const
{
    if (subtitle_.isEmpty())
        return 0;
    const auto lines = wrappedLines(subtitle_, subtitleFont(), textRect(width).width(), subtitleLines);
    return lineGap + int(lines.size()) * QFontMetrics(subtitleFont()).lineSpacing();
}

int SearchRow::heightForWidth(int width) const
{
    const int text = QFontMetrics(titleFont()).lineSpacing() + subtitleHeight(width);
    // The tile sets the least height: 8 + 32 + 8 = 48, however short the text.
    return verticalInset + std::max(tileSide, text) + verticalInset;
}

QSize SearchRow::sizeHint() const
{
    return {320, heightForWidth(std::max(width(), 320))};
}

SearchRow::Parts SearchRow::parts() const
{
    const QRect text = textRect(width());
    const int titleHeight = QFontMetrics(titleFont()).lineSpacing();
    Parts parts{QRect(horizontalInset, verticalInset, tileSide, tileSide),
                QRect(text.left(), text.top(), text.width(), titleHeight), {}, {}};
    // subtitleHeight counts the gap above the lines, so it is taken off again for the rectangle
    // itself.
    if (!subtitle_.isEmpty())
        parts.subtitle = QRect(text.left(), text.top() + titleHeight + lineGap, text.width(),
                               subtitleHeight(width()) - lineGap);
    if (const QString time = timeText(); !time.isEmpty()) {
        const QFontMetrics metrics(timeFont());
        const int timeWidth = metrics.horizontalAdvance(time);
        parts.time = QRect(width() - horizontalInset - timeWidth, verticalInset, timeWidth, metrics.height());
    }
    return parts;
}

void SearchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Parts parts = this->parts();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::mutedSurface());
    painter.drawEllipse(parts.tile);
    const int symbol = 13;
    const QPoint centre = parts.tile.center();
    Symbols::icon(icon_, symbol, Palette::accent())
        .paint(&painter, QRect(centre.x() - symbol / 2, centre.y() - symbol / 2, symbol, symbol));

    const QFontMetrics titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Palette::ink());
    // Drawing at a point places the baseline there, hence the ascent added to the top.
    painter.drawText(QPoint(parts.title.left(), parts.title.top() + titleMetrics.ascent()),
                     titleMetrics.elidedText(title_.simplified(), Qt::ElideRight, parts.title.width()));
    if (!parts.subtitle.isEmpty()) {
        painter.setFont(subtitleFont());
        painter.setPen(Palette::mutedInk());
        const QFontMetrics metrics(subtitleFont());
        int top = parts.subtitle.top();
        for (const QString& line : wrappedLines(subtitle_, subtitleFont(), parts.subtitle.width(), subtitleLines)) {
            painter.drawText(QPoint(parts.subtitle.left(), top + metrics.ascent()), line);
            top += metrics.lineSpacing();
        }
    }
    if (!parts.time.isEmpty()) {
        painter.setFont(timeFont());
        painter.setPen(Palette::faintInk());
        painter.drawText(QPoint(parts.time.left(), parts.time.top() + QFontMetrics(timeFont()).ascent()), timeText());
    }
}

} // namespace keldra
