/*
 * Builds, measures, places and paints a tree of placeholder shapes without a widget for each. The
 * functions at the end make the nodes, and a stack owns what is added to it. Layout runs in two
 * directions: sizeHint() gathers sizes from the leaves up, and place() divides a rectangle from
 * the root down, storing each node's geometry. paint() and collectBars() only read that geometry,
 * so place() has to come first, and again after a change of size.
 */
#include "threads/views/SkeletonParts.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace keldra::skeleton {

namespace {

// Paints with the painter's origin at the rectangle's corner.
template <class Paint>
void paintAt(QPainter& painter, const QRect& area, Paint paint)
{
    // The nodes share one painter, so the shift must be undone before the next one paints.
    painter.save();
    painter.translate(area.topLeft());
    paint();
    painter.restore();
}

// Without a width the bar asks for 0 and takes what it is offered. A fractional width is rounded
// up for layout but painted exactly: 40.5 reserves 41 and fills 40.5. The painted height stays
// height_ even in a taller rectangle.
class Bar : public Node {
public:
    Bar(std::optional<qreal> width, qreal height, qreal radius) : width_(width), height_(height), radius_(radius) {}

    QSize sizeHint() const override { return {int(std::ceil(width_.value_or(0))), int(std::ceil(height_))}; }
    bool expands(Qt::Orientation orientation) const override { return orientation == Qt::Horizontal && !width_; }

    void paint(QPainter& painter, qreal) const override
    {
        paintAt(painter, geometry(), [&] {
            RoundedRectPixmap{.size = QSizeF(width_.value_or(geometry().width()), height_),
                              .radius = radius_,
                              .fill = Palette::border()}
                .draw(painter);
        });
    }

    void collectBars(std::vector<QRect>& bars) const override { bars.push_back(geometry()); }

private:
    std::optional<qreal> width_;
    qreal height_;
    qreal radius_;
};

// A stack in a box of its own, which may paint a background beneath it.
class Box : public Node {
public:
    // The box answers expands() from this flag alone, whatever its content would say. The parent
    // stack can then treat it as a single shape, where a nested stack added directly fills the
    // breadth.
    Box(std::unique_ptr<Stack> content, Qt::Orientations expanding)
        : content_(std::move(content))
        , expanding_(expanding)
    {
    }

    QSize sizeHint() const override { return content_->sizeHint(); }
    bool expands(Qt::Orientation orientation) const override { return expanding_ & orientation; }

    void place(const QRect& area) override
    {
        Node::place(area);
        content_->place(area);
    }

    void paint(QPainter& painter, qreal pixelRatio) const override
    {
        paintBackground(painter);
        content_->paint(painter, pixelRatio);
    }

    void collectBars(std::vector<QRect>& bars) const override { content_->collectBars(bars); }

protected:
    virtual void paintBackground(QPainter&) const {}

private:
    std::unique_ptr<Stack> content_;
    Qt::Orientations expanding_;
};

class Card : public Box {
public:
    Card(std::unique_ptr<Stack> content, Ink background, qreal radius, bool outlined)
        : Box(std::move(content), Qt::Horizontal)
        , background_(background)
        , radius_(radius)
        , outlined_(outlined)
    {
    }

protected:
    void paintBackground(QPainter& painter) const override
    {
        paintAt(painter, geometry(), [&] {
            RoundedRectPixmap{.size = QSizeF(geometry().size()),
                              .radius = radius_,
                              .fill = background_(),
                              .outline = outlined_ ? Palette::border() : QColor()}
                .draw(painter);
        });
    }

private:
    Ink background_;
    qreal radius_;
    bool outlined_;
};

class Glyph : public Node {
public:
    Glyph(QString symbol, qreal pointSize, Ink ink, int side)
        : symbol_(std::move(symbol))
        , pointSize_(pointSize)
        , ink_(ink)
        , side_(side)
    {
    }

    QSize sizeHint() const override { return {side_, side_}; }
    void paint(QPainter& painter, qreal pixelRatio) const override { paintGlyph(painter, pixelRatio); }

protected:
    void paintGlyph(QPainter& painter, qreal pixelRatio) const
    {
        const QPixmap image = Symbols::pixmap(symbol_, int(std::round(pointSize_)), ink_(), pixelRatio);
        const QSizeF size = image.deviceIndependentSize();
        // QRect::center() is a whole pixel index, so 0.5 is added to reach the middle of that
        // pixel. For a side of 25 starting at 0 it is 12, and an image 11 wide lands at 12 - (5.5
        // - 0.5) = 7, with 7 free on both sides.
        painter.drawPixmap(QPointF(geometry().center()) - QPointF(size.width() / 2 - 0.5, size.height() / 2 - 0.5),
                           image);
    }

private:
    QString symbol_;
    qreal pointSize_;
    Ink ink_;
    int side_;
};

class Tile : public Glyph {
public:
    Tile(const QString& symbol, Ink tileInk, Ink symbolInk) : Glyph(symbol, 11, symbolInk, 24), tileInk_(tileInk) {}

    void paint(QPainter& painter, qreal pixelRatio) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(geometry()), 6, 6);
        painter.fillPath(shape, tileInk_());
        painter.restore();
        paintGlyph(painter, pixelRatio);
    }

private:
    Ink tileInk_;
};

class Caption : public Node {
public:
    // size_ is measured from the members, because the text argument has been moved from by then.
    // This works only while size_ is declared after text_ and font_.
    Caption(QString text, const QFont& font, Ink ink)
        : text_(std::move(text))
        , font_(font)
        , ink_(ink)
        , size_(QFontMetrics(font_).size(Qt::TextSingleLine, text_))
    {
    }

    QSize sizeHint() const override { return size_; }

    void paint(QPainter& painter, qreal) const override
    {
        painter.save();
        painter.setFont(font_);
        painter.setPen(ink_());
        painter.drawText(geometry(), Qt::AlignLeft | Qt::AlignVCenter, text_);
        painter.restore();
    }

private:
    QString text_;
    QFont font_;
    Ink ink_;
    QSize size_;
};

// The hint is 1 thick and 0 long, so a line does not lengthen its stack; it gets its length by
// expanding.
class Line : public Node {
public:
    Line(Qt::Orientation orientation, Ink ink) : orientation_(orientation), ink_(ink) {}

    QSize sizeHint() const override { return orientation_ == Qt::Horizontal ? QSize(0, 1) : QSize(1, 0); }
    bool expands(Qt::Orientation orientation) const override { return orientation == orientation_; }
    void paint(QPainter& painter, qreal) const override { painter.fillRect(geometry(), ink_()); }

private:
    Qt::Orientation orientation_;
    Ink ink_;
};

} // namespace

bool Node::expands(Qt::Orientation) const
{
    return false;
}

void Node::place(const QRect& area)
{
    geometry_ = area;
}

void Node::collectBars(std::vector<QRect>&) const {}

// A null node is a stretch: it takes no room and no spacing of its own, but expands along the stack.
struct Stack::Item {
    NodePtr node;
    int stretch = 0;
    Qt::Alignment alignment;
    bool isStack = false;
};

Stack::Stack(Qt::Orientation orientation, int spacing) : orientation_(orientation), spacing_(spacing) {}

// Defaulted here rather than in the class, because destroying items_ needs the complete Item.
Stack::~Stack() = default;

void Stack::add(NodePtr item, int stretch, Qt::Alignment alignment)
{
    // Only this stack's cached hint is dropped. A parent that has already measured it is not told,
    // so finish a stack before measuring what holds it.
    items_.push_back({std::move(item), stretch, alignment, false});
    hint_.reset();
}

// Only this overload sets the flag. A stack passed as a NodePtr counts as an ordinary item and may
// keep its own breadth.
void Stack::add(std::unique_ptr<Stack> child)
{
    items_.push_back({std::move(child), 0, {}, true});
    hint_.reset();
}

void Stack::addStretch()
{
    // A stretch adds nothing to measure(), so the cached hint stays valid.
    items_.push_back({});
}

void Stack::setMargins(int left, int top, int right, int bottom)
{
    margins_ = QMargins(left, top, right, bottom);
    hint_.reset();
}

int Stack::along(QSize size) const
{
    return orientation_ == Qt::Horizontal ? size.width() : size.height();
}

int Stack::across(QSize size) const
{
    return orientation_ == Qt::Horizontal ? size.height() : size.width();
}

QSize Stack::sizeHint() const
{
    if (!hint_)
        hint_ = measure();
    return *hint_;
}

QSize Stack::measure() const
{
    // Example: a row with spacing 8, margins of 16 and items of 24 × 24 and 40 × 16 has length 24
    // + 40 + 8 = 72 and breadth 24, so its hint is 104 × 56. An empty stack gets no negative
    // spacing.
    int length = 0;
    int breadth = 0;
    int shapes = 0;
    for (const Item& item : items_) {
        if (!item.node)
            continue;
        const QSize hint = item.node->sizeHint();
        length += along(hint);
        breadth = std::max(breadth, across(hint));
        ++shapes;
    }
    length += spacing_ * std::max(shapes - 1, 0);
    const QSize inner = orientation_ == Qt::Horizontal ? QSize(length, breadth) : QSize(breadth, length);
    return inner.grownBy(margins_);
}

bool Stack::expands(Qt::Orientation orientation) const
{
    // One expanding item makes the whole stack expand. A stretch counts only along the stack.
    return std::ranges::any_of(items_, [&](const Item& item) {
        return item.node ? item.node->expands(orientation) : orientation == orientation_;
    });
}

// Each item's length along the stack: its own, plus its share of what is left over.
std::vector<int> Stack::lengths(int available) const
{
    std::vector<int> result;
    std::vector<int> shares;
    for (const Item& item : items_) {
        result.push_back(item.node ? along(item.node->sizeHint()) : 0);
        shares.push_back(item.stretch);
    }
    const int used = std::accumulate(result.begin(), result.end(), 0);
    const auto shapes = std::ranges::count_if(items_, [](const Item& item) { return bool(item.node); });
    int spare = available - used - spacing_ * int(std::max<std::ptrdiff_t>(shapes - 1, 0));
    // With nothing to spare the items keep their hints, even if they then run past the area; none
    // is shrunk.
    if (spare <= 0)
        return result;
    // Once one item has a factor, expanding items and stretches without one get nothing extra.
    // Only when all factors are 0 do they share equally.
    if (std::ranges::all_of(shares, [](int share) { return share == 0; })) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            shares[i] = !items_[i].node || items_[i].node->expands(orientation_) ? 1 : 0;
    }
    int total = std::accumulate(shares.begin(), shares.end(), 0);
    // Dividing what remains by the shares that remain leaves no rounding loss: 10 over three equal
    // shares gives 3, then 7 / 2 = 3, then 4. If nothing can grow, total is 0 and the spare room
    // stays empty at the end.
    for (std::size_t i = 0; i < items_.size() && total > 0; ++i) {
        const int part = spare * shares[i] / total;
        result[i] += part;
        spare -= part;
        total -= shares[i];
    }
    return result;
}

void Stack::place(const QRect& area)
{
    Node::place(area);
    const QRect inner = area.marginsRemoved(margins_);
    const bool across_rows = orientation_ == Qt::Horizontal;
    const std::vector<int> sizes = lengths(across_rows ? inner.width() : inner.height());
    const Qt::Alignment crossFlags = across_rows ? Qt::AlignVertical_Mask : Qt::AlignHorizontal_Mask;
    const Qt::Orientation crossOrientation = across_rows ? Qt::Vertical : Qt::Horizontal;
    const int breadth = across(inner.size());
    int position = across_rows ? inner.left() : inner.top();
    std::size_t lastShape = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
        lastShape = items_[i].node ? i : lastShape;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.node) {
            const int hint = across(item.node->sizeHint());
            const Qt::Alignment cross = item.alignment & crossFlags;
            // A nested stack fills the breadth. Another item does so only if it expands that way
            // and has no cross alignment; otherwise it keeps its hint, cut to the breadth. Only
            // the centre flags move it off the edge: 24 in a breadth of 48 starts at 12.
            const bool fills = item.isStack || (!cross && item.node->expands(crossOrientation));
            const int extent = fills ? breadth : std::min(breadth, hint);
            const int offset = cross & (Qt::AlignVCenter | Qt::AlignHCenter) ? (breadth - extent) / 2 : 0;
            const int start = (across_rows ? inner.top() : inner.left()) + offset;
            item.node->place(across_rows ? QRect(position, start, sizes[i], extent)
                                         : QRect(start, position, extent, sizes[i]));
            // The spacing follows a shape only when another shape comes after it.
            position += i < lastShape ? spacing_ : 0;
        }
        // Example: width 200, spacing 8, a shape of 24, a stretch and a shape of 40. The spare 200
        // - 64 - 8 = 128 goes to the stretch, so the second shape starts at 24 + 8 + 128 = 160 and
        // ends at 200.
        position += sizes[i];
    }
}

void Stack::paint(QPainter& painter, qreal pixelRatio) const
{
    for (const Item& item : items_)
        if (item.node)
            item.node->paint(painter, pixelRatio);
}

void Stack::collectBars(std::vector<QRect>& bars) const
{
    for (const Item& item : items_)
        if (item.node)
            item.node->collectBars(bars);
}

std::unique_ptr<Stack> column(int spacing)
{
    return std::make_unique<Stack>(Qt::Vertical, spacing);
}

std::unique_ptr<Stack> row(int spacing)
{
    return std::make_unique<Stack>(Qt::Horizontal, spacing);
}

void add(Stack& stack, NodePtr child)
{
    const bool across = stack.orientation() == Qt::Horizontal;
    // Asked before the move below, which leaves child null. A bar without a width expands across a
    // column and gets no alignment, so it fills; a fixed one gets AlignLeft and keeps its width.
    const bool fills = child->expands(across ? Qt::Vertical : Qt::Horizontal);
    const Qt::Alignment alignment = fills ? Qt::Alignment() : across ? Qt::AlignVCenter : Qt::AlignLeft;
    stack.add(std::move(child), 0, alignment);
}

void add(Stack& stack, std::unique_ptr<Stack> child)
{
    stack.add(std::move(child));
}

NodePtr bar(std::optional<qreal> width, qreal height, qreal radius)
{
    return std::make_unique<Bar>(width, height, radius);
}

NodePtr block(std::unique_ptr<Stack> content, int paddingAbove, int paddingBelow)
{
    // This replaces margins the stack already had; card() does the same.
    content->setMargins(0, paddingAbove, 0, paddingBelow);
    return std::make_unique<Box>(std::move(content), Qt::Horizontal);
}

NodePtr upright(std::unique_ptr<Stack> content)
{
    return std::make_unique<Box>(std::move(content), Qt::Vertical);
}

NodePtr card(std::unique_ptr<Stack> content, int padding, Ink background, qreal radius, bool outlined)
{
    content->setMargins(padding, padding, padding, padding);
    return std::make_unique<Card>(std::move(content), background, radius, outlined);
}

NodePtr glyph(const QString& symbol, qreal pointSize, Ink ink)
{
    // The square is a quarter larger than the symbol, rounded up: 11 gives 13.75 and so 14.
    return std::make_unique<Glyph>(symbol, pointSize, ink, int(std::ceil(pointSize * 1.25)));
}

NodePtr tile(const QString& symbol, Ink tileInk, Ink symbolInk)
{
    return std::make_unique<Tile>(symbol, tileInk, symbolInk);
}

NodePtr caption(const QString& text, const QFont& font, Ink ink)
{
    return std::make_unique<Caption>(text, font, ink);
}

QFont titleFont()
{
    QFont font = Fonts::system(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

NodePtr divider(Qt::Orientation orientation, Ink ink)
{
    return std::make_unique<Line>(orientation, ink);
}

void placeClipped(Node& content, const QRect& area)
{
    // Content 900 tall in an area of 600 is placed at 900 from the top; content of 400 is placed
    // at 600, so its stretches can use the rest. This only places: cutting off the lower part is
    // left to the painter's clip.
    content.place(QRect(area.topLeft(), QSize(area.width(), std::max(content.sizeHint().height(), area.height()))));
}

} // namespace keldra::skeleton
