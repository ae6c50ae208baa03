/*
 * Paints the loading picture of a Thread screen from a tree of layout nodes instead of child
 * widgets. The functions at the top build the main column once, in the constructor; the sidebar's
 * tree comes from ThreadSkeletonSidebar and is null when no sidebar is wanted. A resize places
 * both trees, and painting then draws them into a pixmap that is cached by everything that alters
 * the picture. Placing has to come before painting, as the nodes are painted where the last resize
 * put them.
 */
#include "threads/views/MacThreadSkeletonView.h"

#include "threads/views/ThreadSkeletonSidebar.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacSkeletonShimmer.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>

#include <array>
#include <initializer_list>
#include <optional>

namespace keldra {

using namespace skeleton;

namespace {

using LineWidths = std::initializer_list<std::optional<qreal>>;
// A line without a width spans its card.
constexpr std::optional<qreal> fullWidth;

// Two lines across the card and a shorter last one, as a paragraph ends. Copying an
// initializer_list copies no elements, so the timeline entries point at these arrays, which live
// as long as the program.
const LineWidths firstEmailLines{fullWidth, fullWidth, 250};
const LineWidths recordingLines{fullWidth, fullWidth, 180};
const LineWidths upperPairLines{fullWidth, 300};
const LineWidths lowerPairLines{fullWidth, fullWidth, 140};

// Returns the Stack itself, not a NodePtr, so that a caller can still wrap it in a block(), as the
// timeline does to space it. The stretch at the end keeps the parts together on the leading side.
std::unique_ptr<Stack> sectionHeader(const QString& title, const QString& symbol, Ink tileInk, Ink symbolInk, bool badge)
{
    std::unique_ptr<Stack> header = row(8);
    add(*header, tile(symbol, tileInk, symbolInk));
    add(*header, caption(title.toUpper(), titleFont(), &Palette::mutedInk));
    if (badge)
        add(*header, bar(18, 16, 5));
    header->addStretch();
    return header;
}

NodePtr smallLabel(const QString& text)
{
    return caption(text.toUpper(), Fonts::system(13, QFont::DemiBold), &Palette::faintInk);
}

NodePtr titleBlock()
{
    std::unique_ptr<Stack> details = row(8);
    add(*details, bar(78, 18, 8));
    add(*details, bar(84, 12, 4));
    add(*details, bar(72, 12, 4));
    details->addStretch();
    std::unique_ptr<Stack> stack = column(6);
    add(*stack, bar(420, 24, 6));
    add(*stack, bar(260, 24, 6));
    add(*stack, block(std::move(details), 2));
    return block(std::move(stack));
}

NodePtr buttonRow()
{
    std::unique_ptr<Stack> buttons = row(12);
    add(*buttons, bar(128, 34, 8));
    add(*buttons, bar(136, 34, 8));
    buttons->addStretch();
    return block(std::move(buttons));
}

NodePtr recapCard()
{
    std::unique_ptr<Stack> lines = column(9);
    // The last width is spelled out as an optional because a braced list in a for loop needs
    // elements of one type; a bare 360 would not compile.
    for (const std::optional<qreal> width : {fullWidth, fullWidth, fullWidth, std::optional<qreal>(360)})
        add(*lines, bar(width, 14, 4));
    std::unique_ptr<Stack> paragraph = column(0);
    add(*paragraph, bar(fullWidth, 14, 4));
    add(*lines, block(std::move(paragraph), 6));
    add(*lines, bar(210, 14, 4));
    std::unique_ptr<Stack> stack = column(10);
    add(*stack, sectionHeader("Recap", "sparkles", &Palette::orangeTint, &Palette::accent, false));
    add(*stack, std::move(lines));
    return card(std::move(stack), 16, &Palette::cardBackground, 16, true);
}

// The dot of a timeline entry with, unless the timeline ends there, a line down the rest of its row.
NodePtr rail(bool continues)
{
    std::unique_ptr<Stack> stack = column(8);
    // Lowers the dot by 6 to bring it level with the entry's heading instead of the card's upper
    // edge.
    stack->setMargins(0, 6, 0, 0);
    stack->add(bar(8, 8, 4), 0, Qt::AlignHCenter);
    if (continues)
        stack->add(divider(Qt::Vertical, &Palette::border), 1, Qt::AlignHCenter);
    else
        stack->addStretch();
    return upright(std::move(stack));
}

// The rail is added without an alignment so that it can fill the row's height and its line can
// reach the next entry, while the entry takes the remaining width and stays at the top.
NodePtr railed(NodePtr entry, bool continues)
{
    std::unique_ptr<Stack> line = row(8);
    line->add(rail(continues));
    line->add(std::move(entry), 1, Qt::AlignTop);
    return block(std::move(line));
}

// What sets one timeline card apart from another. It is filled by position: {"waveform", 128,
// false, recordingLines, true, true} is a card with a title bar 128 wide, no pill, three text
// lines, the extra short line below them, and a rail that runs on.
struct TimelineEntry {
    QString symbol;
    qreal titleWidth;
    bool pill;
    LineWidths lines;
    bool extraLine;
    bool continues;
};

NodePtr entryCard(const TimelineEntry& entry)
{
    std::unique_ptr<Stack> heading = row(6);
    add(*heading, glyph(entry.symbol, 11, &Palette::border));
    add(*heading, bar(entry.titleWidth, 11, 4));
    if (entry.pill)
        add(*heading, bar(40, 16, 6));
    // The stretch pushes the bar after it to the card's trailing edge.
    heading->addStretch();
    add(*heading, bar(92, 10, 4));
    std::unique_ptr<Stack> lines = column(7);
    for (const std::optional<qreal> width : entry.lines)
        add(*lines, bar(width, 13, 4));
    std::unique_ptr<Stack> content = column(6);
    add(*content, std::move(heading));
    add(*content, std::move(lines));
    if (entry.extraLine) {
        std::unique_ptr<Stack> extra = column(0);
        add(*extra, bar(72, 11, 4));
        add(*content, block(std::move(extra), 2));
    }
    return railed(card(std::move(content), 12, &Palette::cardBackground, 16, true), entry.continues);
}

// Its rail always runs on, so a note has to be followed by another entry.
NodePtr noteCard()
{
    std::unique_ptr<Stack> heading = row(6);
    add(*heading, glyph("person.fill", 11, &Palette::border));
    add(*heading, bar(132, 11, 4));
    heading->addStretch();
    add(*heading, bar(70, 10, 4));
    std::unique_ptr<Stack> content = column(6);
    add(*content, std::move(heading));
    add(*content, bar(280, 13, 4));
    return railed(card(std::move(content), 12, &Palette::mutedSurface, 16, false), true);
}

NodePtr timeline()
{
    // The last two e-mails form a group of their own, 3 apart where the other entries are 8 apart.
    // The second of them is the one entry with continues off, which ends the rail, so the group
    // has to stay last.
    std::unique_ptr<Stack> pair = column(3);
    add(*pair, entryCard({"envelope", 150, false, upperPairLines, false, true}));
    add(*pair, entryCard({"envelope", 150, false, lowerPairLines, false, false}));
    std::unique_ptr<Stack> items = column(8);
    add(*items, entryCard({"envelope", 170, true, firstEmailLines, false, true}));
    add(*items, entryCard({"waveform", 128, false, recordingLines, true, true}));
    add(*items, noteCard());
    add(*items, block(std::move(pair)));
    std::unique_ptr<Stack> stack = column(0);
    add(*stack, block(sectionHeader("Timeline", "text.line.first.and.arrowtriangle.forward", &Palette::blueTint,
                                   &Palette::strongBlue, true),
                     0, 12));
    add(*stack, std::move(items));
    return block(std::move(stack));
}

// The label over a muted card of bars. Bars whose radius is half their height, such as 30 with 15
// or 36 with 18, get fully round ends like the buttons they stand for.
NodePtr nextSteps()
{
    std::unique_ptr<Stack> heading = column(7);
    add(*heading, bar(fullWidth, 19, 4));
    add(*heading, bar(300, 19, 4));
    std::unique_ptr<Stack> text = column(7);
    add(*text, bar(fullWidth, 14, 4));
    add(*text, bar(fullWidth, 14, 4));
    add(*text, bar(380, 14, 4));
    std::unique_ptr<Stack> meta = column(6);
    add(*meta, bar(190, 10, 4));
    add(*meta, bar(340, 14, 4));
    std::unique_ptr<Stack> buttons = row(8);
    add(*buttons, bar(110, 30, 15));
    add(*buttons, bar(96, 30, 15));
    buttons->addStretch();
    add(*buttons, bar(128, 36, 18));
    std::unique_ptr<Stack> content = column(8);
    add(*content, bar(104, 24, 12));
    add(*content, std::move(heading));
    add(*content, std::move(text));
    add(*content, block(std::move(meta), 2));
    add(*content, bar(130, 12, 4));
    add(*content, block(std::move(buttons), 4));
    std::unique_ptr<Stack> stack = column(12);
    // A free function has no tr() of its own, so the text is looked up in the view's translation
    // context.
    add(*stack, smallLabel(MacThreadSkeletonView::tr("Next steps")));
    add(*stack, card(std::move(content), 12, &Palette::mutedSurface, 16, true));
    return block(std::move(stack));
}

// A row with a small bar at each end and a middle bar of the given width; different widths keep a
// list of them from looking uniform. The stretch holds the last bar at the trailing edge.
NodePtr actionCard(qreal middleWidth)
{
    std::unique_ptr<Stack> content = row(8);
    add(*content, bar(18, 14, 4));
    add(*content, bar(middleWidth, 14, 4));
    content->addStretch();
    add(*content, bar(10, 10, 3));
    return card(std::move(content), 12, &Palette::cardBackground, 10, true);
}

NodePtr actions()
{
    std::unique_ptr<Stack> gap = column(0);
    add(*gap, bar(98, 13, 4));
    std::unique_ptr<Stack> yours = column(8);
    add(*yours, actionCard(240));
    add(*yours, actionCard(330));
    std::unique_ptr<Stack> addRow = row(8);
    add(*addRow, bar(18, 18, 9));
    add(*addRow, bar(170, 13, 4));
    addRow->addStretch();
    std::unique_ptr<Stack> stack = column(12);
    add(*stack, sectionHeader("Actions", "bolt.fill", &Palette::orangeTint, &Palette::accent, false));
    add(*stack, smallLabel("Suggested"));
    add(*stack, actionCard(300));
    add(*stack, block(std::move(gap), 2, 2));
    add(*stack, smallLabel("Your actions"));
    add(*stack, std::move(yours));
    add(*stack, card(std::move(addRow), 12, &Palette::mutedSurface, 10, false));
    return block(std::move(stack));
}

// Stacks the areas in the order the screen shows them. The stretch at the end takes up spare
// height, so in a tall view the areas stay at the top and are not spread out.
std::unique_ptr<Stack> buildMainColumn()
{
    std::unique_ptr<Stack> stack = column(16);
    stack->setMargins(24, 24, 24, 24 + 32);
    // Held in an array because the nodes are moved into the stack; the elements of a plain braced
    // list are const and could not be moved out.
    std::array<NodePtr, 6> areas{titleBlock(), buttonRow(), recapCard(), timeline(), nextSteps(), actions()};
    for (NodePtr& area : areas)
        add(*stack, std::move(area));
    stack->addStretch();
    return stack;
}

} // namespace

// Whether sidebar_ is null is what the geometry and painting code checks from here on;
// showsSidebar_ itself only goes into the cache key and the getter.
MacThreadSkeletonView::MacThreadSkeletonView(bool showsSidebar, QWidget* parent)
    : QWidget(parent)
    , showsSidebar_(showsSidebar)
    , main_(buildMainColumn())
    , sidebar_(showsSidebar ? ThreadSkeletonSidebar::content() : nullptr)
    , shimmer_(new MacSkeletonShimmer(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One element for assistive technology: the shapes and section names are painted, not read out.
    setAccessibleName(tr("Loading Thread"));
    setObjectName(QStringLiteral("thread-skeleton"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A change of appearance needs only a repaint: the dark flag is part of the cache key, so the
    // new colours get a picture of their own. qOverload<>() picks the update() without arguments.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// Defined here because the header only declares Stack, and unique_ptr needs the full type to
// delete it.
MacThreadSkeletonView::~MacThreadSkeletonView() = default;

QRect MacThreadSkeletonView::mainColumn() const
{
    return main_->geometry();
}

// Starts one pixel past the main column, leaving room for the separator. In a view 1000 wide with
// a column of 260, the main column takes 739, the separator sits at x 739 and the sidebar begins
// at 740.
QRect MacThreadSkeletonView::sidebar() const
{
    return sidebar_ ? QRect(mainWidth() + 1, 0, ThreadSkeletonSidebar::columnWidth, height()) : QRect();
}

std::vector<QRect> MacThreadSkeletonView::mainColumnBars() const
{
    std::vector<QRect> bars;
    main_->collectBars(bars);
    return bars;
}

QSize MacThreadSkeletonView::sizeHint() const
{
    const QSize column = main_->sizeHint();
    return {column.width() + (sidebar_ ? 1 + ThreadSkeletonSidebar::columnWidth : 0), column.height()};
}

// Keeps the width but gives up the height, so a low window cuts the shapes off at the bottom
// rather than being forced taller.
QSize MacThreadSkeletonView::minimumSizeHint() const
{
    return {sizeHint().width(), 0};
}

void MacThreadSkeletonView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeShapes();
}

// The shapes change only with the view's size and the appearance, and every loading Thread shows the
// same: they are painted once into a picture kept in the program's pixmap cache, and the view and
// its sweeping band draw that picture.
void MacThreadSkeletonView::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // Holds every input of the picture, for example "thread-skeleton:1:1000x700@2:0" for a light
    // view with sidebar at double density. Anything new that changes the shapes has to be added,
    // or views would show each other's stale picture.
    const QString key = QStringLiteral("thread-skeleton:") + QString::number(int(showsSidebar_)) + u':'
        + QString::number(width()) + u'x' + QString::number(height()) + u'@' + QString::number(ratio) + u':'
        + QString::number(int(Appearance::shared().isDark()));
    QPixmap shapes;
    if (!QPixmapCache::find(key, &shapes)) {
        // Sized in device pixels, 2000 by 1400 for a 1000 by 700 view at ratio 2. Setting the
        // ratio on the pixmap then lets the shapes be painted in the view's own coordinates.
        shapes = QPixmap(size() * ratio);
        shapes.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the gaps between shapes have to let the
        // background through.
        shapes.fill(Qt::transparent);
        QPainter painter(&shapes);
        paintShapes(painter, ratio);
        // Painting has to end before the cache takes its copy of the pixmap.
        painter.end();
        // The cache may refuse or later drop the picture. The local copy is drawn in any case, and
        // the next paint that misses makes it again.
        QPixmapCache::insert(key, shapes);
    }
    QPainter(this).drawPixmap(0, 0, shapes);
}

void MacThreadSkeletonView::paintShapes(QPainter& painter, qreal ratio) const
{
    // The column may be larger than the view, so it is cut at the lower edge and kept out of the
    // sidebar.
    painter.setClipRect(QRect(0, 0, mainWidth(), height()));
    main_->paint(painter, ratio);
    if (!sidebar_)
        return;
    const QRect column = sidebar();
    // The separator and the panel lie outside the main column's clip and would not show while it
    // is on.
    painter.setClipping(false);
    painter.fillRect(QRect(column.left() - 1, 0, 1, height()), Palette::separator());
    painter.fillRect(column, Palette::panelBackground());
    painter.setClipRect(column);
    sidebar_->paint(painter, ratio);
}

// Never negative: a view narrower than the sidebar and its separator leaves the main column 0
// wide.
int MacThreadSkeletonView::mainWidth() const
{
    return sidebar_ ? std::max(width() - 1 - ThreadSkeletonSidebar::columnWidth, 0) : width();
}

void MacThreadSkeletonView::placeShapes()
{
    placeClipped(*main_, QRect(0, 0, mainWidth(), height()));
    if (sidebar_)
        placeClipped(*sidebar_, sidebar());
}

} // namespace keldra
