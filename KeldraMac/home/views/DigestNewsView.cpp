/*
 * Builds the two cards as trees of child widgets: callout stacks up to two titled blocks, and
 * changeTimeline adds one entry per change with a rail beside it. Both start from surface and use
 * header for the symbol line and text for the wording. The unread flag is passed down to choose
 * tint, outline and weight. The widgets keep no link to the news or changes they were built from,
 * so other data needs a new card. Each widget is created under a parent, which owns it.
 */
#include "home/views/DigestNewsView.h"

#include "api/models/DigestText.h"
#include "core/PlainTextFromMarkdown.h"
#include "home/views/DigestCardSurface.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra::DigestNewsView {

namespace {

QColor unreadTint()
{
    return Color::adaptive(Color::fromHex(0xFFF7ED), 0x2E2219).current();
}

DigestCardSurface* surface(bool unread, QWidget* parent)
{
    auto* card = new DigestCardSurface(parent);
    QColor stroke = Palette::accent();
    // Only the copy of the accent is thinned to 15 percent; the read card uses the border colour
    // as it is.
    stroke.setAlphaF(0.15);
    card->setLook(unread ? unreadTint() : Palette::panelBackground(), unread ? stroke : Palette::border(), 12, false);
    return card;
}

// Limits a label to a number of lines by capping its height, since QLabel has no line limit of its
// own. With a line spacing of 18, two lines give 2 * 18 + 2 = 38, and text beyond that is cut off
// without an ellipsis. One line also turns wrapping off, so a long value stays on that line.
QLabel* text(const QString& value, const QFont& font, const QColor& color, int lines, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("digest-text"), font, parent);
    label->setText(value);
    label->setWordWrap(lines != 1);
    label->setMaximumHeight(lines * label->fontMetrics().lineSpacing() + 2);
    Labels::setTextColor(*label, color);
    return label;
}

// The tracking flag sets two things together, capitals and wider letter spacing: the callout's
// blocks ask for both, the timeline's entries for neither. An empty time adds no label, so no lone
// dot is left behind the title.
QWidget* header(const QString& symbol, const QString& label, bool tracking, const QString& time, const QColor& tint, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(row);
    icon->setPixmap(Symbols::pixmap(symbol, 10, tint, row->devicePixelRatioF()));
    layout->addWidget(icon);
    QFont font = Fonts::system(11, QFont::DemiBold);
    if (tracking)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    layout->addWidget(text(tracking ? label.toUpper() : label, font, tint, 1, row));
    if (!time.isEmpty())
        layout->addWidget(text(QStringLiteral("· ") + time, Fonts::system(11), Palette::faintInk(), 1, row));
    // The stretch takes the spare width, keeping symbol, label and time together at the left.
    layout->addStretch();
    return row;
}

// A change's place on the timeline: its dot, 4 points down, and below it, for every change but the
// last, a line through the rest of the entry that meets the next dot.
class TimelineRail : public QWidget {
public:
    TimelineRail(const QColor& color, bool joinsNext, double lineOpacity, QWidget* parent)
        : QWidget(parent), color_(color), joinsNext_(joinsNext), lineOpacity_(lineOpacity)
    {
        setObjectName(QStringLiteral("digest-change-rail"));
        setFixedWidth(dotSize);
        // The least height is 4 + 7 = 11, enough for the whole dot even when the text beside it is
        // shorter.
        setMinimumHeight(dotTop + dotSize);
        // Expanding vertically lets the rail fill its entry's height, which the line's length is
        // measured from in paintEvent.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    static constexpr int dotTop = 4;
    static constexpr int dotSize = 7;
    static constexpr int lineGap = 3;
    static constexpr qreal lineWidth = 1.5;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(0, dotTop, dotSize, dotSize));
        if (!joinsNext_)
            return;
        painter.setBrush(Color::withOpacity(color_, lineOpacity_));
        // The line starts at 4 + 7 + 3 = 14 and runs to the bottom edge, so a rail 60 high gets a
        // line of 46. Its left edge is (7 - 1.5) / 2 = 2.75, which centres it under the dot.
        const qreal top = dotTop + dotSize + lineGap;
        painter.drawRect(QRectF((dotSize - lineWidth) / 2, top, lineWidth, height() - top));
    }

private:
    QColor color_;
    bool joinsNext_;
    double lineOpacity_;
};

QColor headerTint(bool unread)
{
    return unread ? Palette::accent() : Palette::mutedInk();
}

// Adds one titled part of the callout. Markdown is reduced to plain text before it reaches the
// label, and the body shows three lines at most.
void addBlock(QVBoxLayout& layout, const QString& symbol, const QString& label, const QString& time, const QString& body,
              const QFont& bodyFont, bool unread, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(header(symbol, label, true, time, headerTint(unread), block));
    column->addWidget(text(plainTextFromMarkdown(body), bodyFont, Palette::ink(), 3, block));
    layout.addWidget(block);
}

} // namespace

QWidget* callout(const DigestNews& news, bool unread, QWidget* parent)
{
    DigestCardSurface* card = surface(unread, parent);
    card->setObjectName(QStringLiteral("digest-callout"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // A missing text and an empty one are treated alike: no block is added. When both texts are
    // absent the card is still returned, with nothing but its padding.
    if (news.moved && !news.moved->isEmpty())
        addBlock(*layout, QStringLiteral("arrow.up.right.circle.fill"), QStringLiteral("Moved"), news.movedTime.value_or(QString()),
                 *news.moved, Fonts::named(QStringLiteral("Charter-Roman"), 14), unread, card);
    // There is no time for what is needed, so header gets an empty string and leaves it out. The
    // bold face marks this block only while unread; the block above keeps the roman face in both
    // states.
    if (news.needed && !news.needed->isEmpty())
        addBlock(*layout, QStringLiteral("checkmark.circle"), QStringLiteral("Needs"), QString(), *news.needed,
                 Fonts::named(unread ? QStringLiteral("Charter-Bold") : QStringLiteral("Charter-Roman"), 14), unread, card);
    return card;
}

// Entries appear in the order of the vector, which is not sorted here. An empty vector gives an
// empty card, so DigestRowView calls this only when there are changes.
QWidget* changeTimeline(const std::vector<APIDailyDigestSections::Change>& changes, bool unread, Timestamp now,
                        const UserCalendar& calendar, QWidget* parent)
{
    DigestCardSurface* card = surface(unread, parent);
    card->setObjectName(QStringLiteral("digest-changes"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    // No gap between entries: the rail's line runs through the space under each one.
    layout->setSpacing(0);
    const QColor rail = unread ? Palette::accent() : Palette::faintestInk();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto& change = changes[i];
        // Written as i + 1 == size, which needs no subtraction from an unsigned size.
        const bool last = i + 1 == changes.size();
        auto* entry = new QWidget(card);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new TimelineRail(rail, !last, unread ? 0.3 : 0.6, entry));
        auto* column = new QVBoxLayout;
        // The space between entries is the bottom margin of the text column, inside the entry, so
        // the rail beside it spans that space too. With three changes, the first two get 12 and a
        // line, the third gets 0 and only its dot.
        column->setContentsMargins(0, 0, 0, last ? 0 : 12);
        column->setSpacing(3);
        column->addWidget(header(DigestText::changeSymbol(change.kind), DigestText::changeLabel(change.kind), false,
                                 changeTimeLabel(change.at, now, calendar), headerTint(unread), entry));
        column->addWidget(text(plainTextFromMarkdown(change.title),
                               Fonts::named(unread ? QStringLiteral("Charter-Bold") : QStringLiteral("Charter-Roman"), 14),
                               Palette::ink(), 2, entry));
        // The snippet is optional, and an empty one would otherwise take up a blank line.
        if (change.snippet && !change.snippet->isEmpty())
            column->addWidget(text(plainTextFromMarkdown(*change.snippet), Fonts::named(QStringLiteral("Charter-Roman"), 14),
                                   Palette::mutedInk(), 2, entry));
        // The stretch factor gives the text all the width that the fixed rail leaves.
        row->addLayout(column, 1);
        entry->setAccessibleName(DigestText::changeLabel(change.kind) + QStringLiteral(": ") + change.title);
        layout->addWidget(entry);
    }
    return card;
}

} // namespace keldra::DigestNewsView
