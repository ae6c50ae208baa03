#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace keldra::skeleton {

// A palette accessor: read at every paint, so an appearance change recolours by itself.
using Ink = QColor (*)();

// One shape of a painted skeleton, or a box holding a stack of them. The skeleton is a single
// widget: its shapes are laid out like the stacks of the screen they stand in for (each keeps its
// own size or fills the width or height offered, as box layouts do) and painted in order.
class Node {
public:
    virtual ~Node() = default;

    virtual QSize sizeHint() const = 0;
    virtual bool expands(Qt::Orientation orientation) const;
    // Places the node and everything inside it in the rectangle.
    virtual void place(const QRect& area);
    virtual void paint(QPainter& painter, qreal pixelRatio) const = 0;
    // Appends the placeholder bars inside the node, as placed.
    virtual void collectBars(std::vector<QRect>& bars) const;

    const QRect& geometry() const { return geometry_; }

private:
    QRect geometry_;
};

using NodePtr = std::unique_ptr<Node>;

// Lays out its items one after another with spacing between shapes, as a box layout does: items
// keep their own size along the stack unless they expand, and an item with a stretch factor (or,
// when none has one, an expanding item or stretch) takes what is left over.
class Stack : public Node {
public:
    Stack(Qt::Orientation orientation, int spacing);
    ~Stack() override;

    // Without an alignment the item fills the stack's breadth when it expands across it.
    void add(NodePtr item, int stretch = 0, Qt::Alignment alignment = {});
    void add(std::unique_ptr<Stack> child);
    void addStretch();
    void setMargins(int left, int top, int right, int bottom);
    Qt::Orientation orientation() const { return orientation_; }

    QSize sizeHint() const override;
    bool expands(Qt::Orientation orientation) const override;
    void place(const QRect& area) override;
    void paint(QPainter& painter, qreal pixelRatio) const override;
    void collectBars(std::vector<QRect>& bars) const override;

private:
    struct Item;

    QSize measure() const;
    int along(QSize size) const;
    int across(QSize size) const;
    std::vector<int> lengths(int available) const;

    Qt::Orientation orientation_;
    int spacing_;
    QMargins margins_;
    std::vector<Item> items_;
    // The stack's shapes never change once it is built: measured once.
    mutable std::optional<QSize> hint_;
};

// Stacks that lay out their items like the Thread screen's own stacks.
std::unique_ptr<Stack> column(int spacing);
std::unique_ptr<Stack> row(int spacing);
// Adds to a stack, kept at the leading edge (or the middle of a row) rather than stretched.
void add(Stack& stack, NodePtr child);
void add(Stack& stack, std::unique_ptr<Stack> child);
// A placeholder bar; without a width it takes the whole width offered.
NodePtr bar(std::optional<qreal> width, qreal height, qreal radius);
// A box holding a stack, with padding above and below it, spanning its column.
NodePtr block(std::unique_ptr<Stack> content, int paddingAbove = 0, int paddingBelow = 0);
// A box of its stack's width that takes the whole height of its row.
NodePtr upright(std::unique_ptr<Stack> content);
// A stack on a rounded background that spans its column, optionally outlined in the border colour.
NodePtr card(std::unique_ptr<Stack> content, int padding, Ink background, qreal radius, bool outlined);
// A symbol of the icon set, tinted.
NodePtr glyph(const QString& symbol, qreal pointSize, Ink ink);
// A symbol centred on a 24 × 24 rounded tile.
NodePtr tile(const QString& symbol, Ink tileInk, Ink symbolInk);
// One line of text shown as given.
NodePtr caption(const QString& text, const QFont& font, Ink ink);
// The font of section titles: 11 points bold with 1 point of letter spacing.
QFont titleFont();
// A one-point line in the colour, across a column or down a row.
NodePtr divider(Qt::Orientation orientation, Ink ink);
// A column laid out at its own height at least, cut off at the area's lower edge instead of
// scrolling or growing the window: a skeleton taller than the window shows its top.
void placeClipped(Node& content, const QRect& area);

} // namespace keldra::skeleton
