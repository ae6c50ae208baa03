#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

namespace keldra {

class MacSkeletonShimmer;

namespace skeleton {
class Stack;
}

// The placeholder a Thread screen shows until its Thread has loaded or failed: grey shapes laid out
// like the screen (title, buttons, recap, timeline, next steps, actions and, with showsSidebar, the
// sidebar column) under one sweeping highlight. It shows no data, never scrolls and takes no
// input: clicks and wheel turns fall through to the screen beneath. The shapes are painted by the
// one widget, so a screen switched to while loading makes one widget for them, not a hundred.
class MacThreadSkeletonView : public QWidget {
    Q_OBJECT

public:
    explicit MacThreadSkeletonView(bool showsSidebar, QWidget* parent = nullptr);
    ~MacThreadSkeletonView() override;

    bool showsSidebar() const { return showsSidebar_; }
    const MacSkeletonShimmer& shimmer() const { return *shimmer_; }
    // The main column as laid out, its lower part cut off by the view's lower edge.
    QRect mainColumn() const;
    // The sidebar column; empty without one.
    QRect sidebar() const;
    // The placeholder bars of the main column, as laid out.
    std::vector<QRect> mainColumnBars() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int mainWidth() const;
    void placeShapes();
    void paintShapes(QPainter& painter, qreal ratio) const;

    bool showsSidebar_;
    std::unique_ptr<skeleton::Stack> main_;
    std::unique_ptr<skeleton::Stack> sidebar_;
    MacSkeletonShimmer* shimmer_;
};

} // namespace keldra
