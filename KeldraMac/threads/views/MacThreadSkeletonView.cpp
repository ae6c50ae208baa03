#include "threads/views/MacThreadSkeletonView.h"

#include "threads/views/SkeletonParts.h"
#include "threads/views/ThreadSkeletonSidebar.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacSkeletonShimmer.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <initializer_list>
#include <optional>

namespace keldra {

using namespace skeleton;

namespace {

using LineWidths = std::initializer_list<std::optional<qreal>>;
// A line without a width spans its card.
constexpr std::optional<qreal> fullWidth;

const LineWidths firstEmailLines{fullWidth, fullWidth, 250};
const LineWidths recordingLines{fullWidth, fullWidth, 180};
const LineWidths upperPairLines{fullWidth, 300};
const LineWidths lowerPairLines{fullWidth, fullWidth, 140};

QBoxLayout* sectionHeader(const QString& title, const QString& symbol, Ink tileInk, Ink symbolInk, bool badge)
{
    QBoxLayout* header = row(8);
    add(header, tile(symbol, tileInk, symbolInk));
    add(header, caption(title.toUpper(), titleFont(), &Palette::mutedInk));
    if (badge)
        add(header, bar(18, 16, 5));
    header->addStretch();
    return header;
}

QWidget* smallLabel(const QString& text)
{
    return caption(text.toUpper(), Fonts::system(13, QFont::DemiBold), &Palette::faintInk);
}

QWidget* titleBlock()
{
    QBoxLayout* details = row(8);
    add(details, bar(78, 18, 8));
    add(details, bar(84, 12, 4));
    add(details, bar(72, 12, 4));
    details->addStretch();
    QBoxLayout* stack = column(6);
    add(stack, bar(420, 24, 6));
    add(stack, bar(260, 24, 6));
    add(stack, block(details, 2));
    return block(stack);
}

QWidget* buttonRow()
{
    QBoxLayout* buttons = row(12);
    add(buttons, bar(128, 34, 8));
    add(buttons, bar(136, 34, 8));
    buttons->addStretch();
    return block(buttons);
}

QWidget* recapCard()
{
    QBoxLayout* lines = column(9);
    for (const std::optional<qreal> width : {fullWidth, fullWidth, fullWidth, std::optional<qreal>(360)})
        add(lines, bar(width, 14, 4));
    add(lines, block([] {
        QBoxLayout* paragraph = column(0);
        add(paragraph, bar(fullWidth, 14, 4));
        return paragraph;
    }(), 6));
    add(lines, bar(210, 14, 4));
    QBoxLayout* stack = column(10);
    add(stack, sectionHeader("Recap", "sparkles", &Palette::orangeTint, &Palette::accent, false));
    add(stack, lines);
    return card(stack, 16, &Palette::cardBackground, 16, true);
}

// The dot of a timeline entry with, unless the timeline ends there, a line down the rest of its row.
QWidget* rail(bool continues)
{
    QBoxLayout* stack = column(8);
    stack->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(bar(8, 8, 4), 0, Qt::AlignHCenter);
    if (continues)
        stack->addWidget(divider(Qt::Vertical, &Palette::border), 1, Qt::AlignHCenter);
    else
        stack->addStretch();
    auto* holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    holder->setLayout(stack);
    return holder;
}

QWidget* railed(QWidget* entry, bool continues)
{
    QBoxLayout* line = row(8);
    line->addWidget(rail(continues));
    line->addWidget(entry, 1, Qt::AlignTop);
    return block(line);
}

struct TimelineEntry {
    QString symbol;
    qreal titleWidth;
    bool pill;
    LineWidths lines;
    bool extraLine;
    bool continues;
};

QWidget* entryCard(const TimelineEntry& entry)
{
    QBoxLayout* heading = row(6);
    add(heading, glyph(entry.symbol, 11, &Palette::border));
    add(heading, bar(entry.titleWidth, 11, 4));
    if (entry.pill)
        add(heading, bar(40, 16, 6));
    heading->addStretch();
    add(heading, bar(92, 10, 4));
    QBoxLayout* lines = column(7);
    for (const std::optional<qreal> width : entry.lines)
        add(lines, bar(width, 13, 4));
    QBoxLayout* content = column(6);
    add(content, heading);
    add(content, lines);
    if (entry.extraLine) {
        QBoxLayout* extra = column(0);
        add(extra, bar(72, 11, 4));
        add(content, block(extra, 2));
    }
    return railed(card(content, 12, &Palette::cardBackground, 16, true), entry.continues);
}

QWidget* noteCard()
{
    QBoxLayout* heading = row(6);
    add(heading, glyph("person.fill", 11, &Palette::border));
    add(heading, bar(132, 11, 4));
    heading->addStretch();
    add(heading, bar(70, 10, 4));
    QBoxLayout* content = column(6);
    add(content, heading);
    add(content, bar(280, 13, 4));
    return railed(card(content, 12, &Palette::mutedSurface, 16, false), true);
}

QWidget* timeline()
{
    QBoxLayout* pair = column(3);
    add(pair, entryCard({"envelope", 150, false, upperPairLines, false, true}));
    add(pair, entryCard({"envelope", 150, false, lowerPairLines, false, false}));
    QBoxLayout* items = column(8);
    add(items, entryCard({"envelope", 170, true, firstEmailLines, false, true}));
    add(items, entryCard({"waveform", 128, false, recordingLines, true, true}));
    add(items, noteCard());
    add(items, block(pair));
    QBoxLayout* stack = column(0);
    add(stack, block(sectionHeader("Timeline", "text.line.first.and.arrowtriangle.forward", &Palette::blueTint,
                                   &Palette::strongBlue, true),
                     0, 12));
    add(stack, items);
    return block(stack);
}

QWidget* nextSteps()
{
    QBoxLayout* heading = column(7);
    add(heading, bar(fullWidth, 19, 4));
    add(heading, bar(300, 19, 4));
    QBoxLayout* text = column(7);
    add(text, bar(fullWidth, 14, 4));
    add(text, bar(fullWidth, 14, 4));
    add(text, bar(380, 14, 4));
    QBoxLayout* meta = column(6);
    add(meta, bar(190, 10, 4));
    add(meta, bar(340, 14, 4));
    QBoxLayout* buttons = row(8);
    add(buttons, bar(110, 30, 15));
    add(buttons, bar(96, 30, 15));
    buttons->addStretch();
    add(buttons, bar(128, 36, 18));
    QBoxLayout* content = column(8);
    add(content, bar(104, 24, 12));
    add(content, heading);
    add(content, text);
    add(content, block(meta, 2));
    add(content, bar(130, 12, 4));
    add(content, block(buttons, 4));
    QBoxLayout* stack = column(12);
    add(stack, smallLabel(MacThreadSkeletonView::tr("Next steps")));
    add(stack, card(content, 12, &Palette::mutedSurface, 16, true));
    return block(stack);
}

QWidget* actionCard(qreal middleWidth)
{
    QBoxLayout* content = row(8);
    add(content, bar(18, 14, 4));
    add(content, bar(middleWidth, 14, 4));
    content->addStretch();
    add(content, bar(10, 10, 3));
    return card(content, 12, &Palette::cardBackground, 10, true);
}

QWidget* actions()
{
    QBoxLayout* gap = column(0);
    add(gap, bar(98, 13, 4));
    QBoxLayout* yours = column(8);
    add(yours, actionCard(240));
    add(yours, actionCard(330));
    QBoxLayout* addRow = row(8);
    add(addRow, bar(18, 18, 9));
    add(addRow, bar(170, 13, 4));
    addRow->addStretch();
    QBoxLayout* stack = column(12);
    add(stack, sectionHeader("Actions", "bolt.fill", &Palette::orangeTint, &Palette::accent, false));
    add(stack, smallLabel("Suggested"));
    add(stack, actionCard(300));
    add(stack, block(gap, 2, 2));
    add(stack, smallLabel("Your actions"));
    add(stack, yours);
    add(stack, card(addRow, 12, &Palette::mutedSurface, 10, false));
    return block(stack);
}

QWidget* buildMainColumn()
{
    QBoxLayout* stack = column(16);
    stack->setContentsMargins(24, 24, 24, 24 + 32);
    for (QWidget* area : {titleBlock(), buttonRow(), recapCard(), timeline(), nextSteps(), actions()})
        add(stack, area);
    stack->addStretch();
    auto* holder = new QWidget;
    holder->setLayout(stack);
    return holder;
}

} // namespace

MacThreadSkeletonView::MacThreadSkeletonView(bool showsSidebar, QWidget* parent)
    : QWidget(parent)
    , showsSidebar_(showsSidebar)
    , mainColumn_(buildMainColumn())
{
    auto* decorated = new QWidget;
    QBoxLayout* columns = row(0);
    columns->addWidget(clipped(mainColumn_), 1);
    if (showsSidebar_) {
        sidebar_ = new ThreadSkeletonSidebar;
        columns->addWidget(divider(Qt::Vertical, &Palette::separator));
        columns->addWidget(sidebar_);
    }
    decorated->setLayout(columns);
    shimmer_ = new MacSkeletonShimmer(decorated);

    QBoxLayout* whole = column(0);
    whole->addWidget(decorated);
    setLayout(whole);

    // One element for assistive technology; the shapes and section names inside are not read out.
    accessibility::setHidden(decorated, true);
    setAccessibleName(tr("Loading Thread"));
    setObjectName(QStringLiteral("thread-skeleton"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

} // namespace keldra
