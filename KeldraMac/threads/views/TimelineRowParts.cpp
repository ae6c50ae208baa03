/*
 * Supplies the timeline's shared labels and two painted widgets, the rail and the card surface.
 * The label functions create a widget under the given parent and set its text once, while colours
 * are handed over as functions rather than fixed values. The rail and the card ask for their
 * colours in each paint. The card also keeps a highlight level that an animation moves between 0
 * and 1, and its paint turns that level into line width and colour.
 */
#include "threads/views/TimelineRowParts.h"

#include "platform/DateFormatter.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>

namespace keldra {

namespace timeline_row_parts {

QPainterPath roundedCard(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 16, 16);
    return path;
}


QLabel* originBadge(QWidget* parent)
{
    QLabel* badge = Labels::plainText(QStringLiteral("thread-timeline-origin"), Fonts::system(9, QFont::Bold), parent);
    badge->setText(QStringLiteral("Origin"));
    badge->setContentsMargins(6, 2, 6, 2);
    // The sheet is passed as a function so that each call reads the palette again. The wash keeps
    // its own opacity through alphaF, a fraction from 0 to 1, while red, green and blue are
    // numbers up to 255.
    PaletteWidgets::followStyleSheet(*badge, [] {
        const QColor wash = Palette::greenWash();
        return QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 6px; }")
            .arg(Palette::greenInk().name())
            .arg(wash.red())
            .arg(wash.green())
            .arg(wash.blue())
            .arg(wash.alphaF());
    });
    return badge;
}

QLabel* accentBadge(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* badge = Labels::plainText(objectName, Fonts::system(9, QFont::Bold), parent);
    badge->setText(text);
    badge->setContentsMargins(6, 2, 6, 2);
    PaletteWidgets::followStyleSheet(*badge, [] {
        const QColor accent = Palette::accent();
        // The wash is the accent itself at a fixed opacity of 0.12, so only its three colour
        // channels are filled in.
        return QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.12); border-radius: 6px; }")
            .arg(accent.name())
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue());
    });
    return badge;
}

QLabel* dateLabel(Timestamp date, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("thread-timeline-date"), Fonts::system(10), parent);
    // Zone and locale are read once, when the label is made; the text doesn't change with them
    // later.
    label->setText(date_formatter::abbreviatedDateShortTime(date, QTimeZone::systemTimeZone(), QLocale()));
    PaletteWidgets::followTextColour(*label, Palette::faintInk);
    return label;
}

QWidget* sourceLabel(const QString& symbol, const QString& title, PaletteWidgets::Role colour, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(PaletteWidgets::symbol(symbol, 11, colour, holder));
    QLabel* text = PaletteWidgets::text(QStringLiteral("thread-timeline-source"), Fonts::system(11, QFont::DemiBold),
                                        colour, holder);
    text->setText(title);
    line->addWidget(text);
    return holder;
}

QLabel* bodyText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                 int lines, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(text);
    label->setWordWrap(true);
    label->setMinimumWidth(1);
    // The limit is a height, not a count of characters: with a line spacing of 17 and three lines
    // the label stops at 51, and longer text is cut without an ellipsis.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    // Top alignment makes the cut fall on the last lines. Centred text would lose its beginning as
    // well.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// Only a label: it takes no clicks here, so opening the target is up to the code that uses it.
QLabel* sourceLink(const ThreadTimelineBuilder::SourceTarget& target, QWidget* parent)
{
    QLabel* link = Labels::plainText(QStringLiteral("thread-timeline-link"), Fonts::system(11, QFont::DemiBold), parent);
    link->setText(target.email() ? QStringLiteral("Open in Gmail") : QStringLiteral("View source"));
    PaletteWidgets::followTextColour(*link, Palette::accent);
    return link;
}

} // namespace timeline_row_parts

TimelineRail::TimelineRail(Style style, int dotSide, PaletteWidgets::Role dotColor, QWidget* parent,
                           PaletteWidgets::Role lineColor)
    : QWidget(parent), style_(style), dotSide_(dotSide), dotColor_(dotColor), lineColor_(lineColor)
{
    // The rail is exactly as wide as its dot and grows only in height, to match the card beside
    // it.
    setFixedWidth(dotSide_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize TimelineRail::sizeHint() const
{
    // Room for the top gap, the dot and the gap before the line: 6 + 8 + 8 = 22 for a dot of 8.
    return {dotSide_, timeline_row_parts::railTop + dotSide_ + timeline_row_parts::railSpacing};
}

void TimelineRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centre = width() / 2.0;
    // For dotAbove with a dot of 8, the dot covers 6 to 14 and the line starts at 22. For
    // dotCentred in a height of 40, a dot of 10 starts at 15 and the line runs from 0.
    const qreal dotTop = style_ == Style::dotAbove ? timeline_row_parts::railTop : (height() - dotSide_) / 2.0;
    const qreal lineTop = style_ == Style::dotAbove ? dotTop + dotSide_ + timeline_row_parts::railSpacing : 0;
    // The line goes first so that a centred dot covers it.
    painter.fillRect(QRectF(centre - 0.5, lineTop, 1, height() - lineTop), lineColor_());
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor_());
    painter.drawEllipse(QRectF(centre - dotSide_ / 2.0, dotTop, dotSide_, dotSide_));
}

// The shape must hold a callable, since each paint calls it; an empty std::function would throw
// there.
TimelineCard::TimelineCard(Shape shape, QWidget* parent) : QWidget(parent), shape_(std::move(shape)) {}

void TimelineCard::setHighlighted(bool highlighted, int fadeMilliseconds)
{
    // Repeating the current value returns early, so it can't restart a fade that is under way.
    if (isHighlighted_ == highlighted)
        return;
    isHighlighted_ = highlighted;
    motion::animate(this, "highlight", highlighted ? 0 : fadeMilliseconds, Easing::easeOut(),
                    [this, from = highlightLevel_, to = highlighted ? 1.0 : 0.0](qreal progress) {
                        highlightLevel_ = motion::between(from, to, progress);
                        update();
                    });
}

void TimelineCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line grows from 1 to 2 with the level. Insetting by half of it keeps the whole stroke
    // inside the widget: at level 0.5 the line is 1.5 wide and the inset 0.75.
    const qreal lineWidth = 1 + highlightLevel_;
    const QRectF inside = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const QPainterPath outline = shape_(inside);
    painter.fillPath(outline, Palette::cardBackground());
    const QColor border = Palette::border();
    const QColor accent = Palette::accent();
    const QColor line = QColor::fromRgbF(motion::between(border.redF(), accent.redF(), highlightLevel_),
                                         motion::between(border.greenF(), accent.greenF(), highlightLevel_),
                                         motion::between(border.blueF(), accent.blueF(), highlightLevel_),
                                         motion::between(border.alphaF(), accent.alphaF(), highlightLevel_));
    QPen pen(line, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    // Miters while they are at most ten times the line's width, bevels beyond: a torn edge's sharp
    // points stay pointed. Qt's own miter join would cut every miter at twice the width.
    pen.setJoinStyle(Qt::SvgMiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
}

} // namespace keldra
