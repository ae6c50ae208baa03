#pragma once

#include <QWidget>

namespace keldra {

class MacSkeletonShimmer;

// The placeholder a Thread screen shows until its Thread has loaded or failed: grey shapes laid out
// like the screen (title, buttons, recap, timeline, next steps, actions and, with showsSidebar, the
// sidebar column) under one sweeping highlight. It shows no data, never scrolls and takes no
// input: clicks and wheel turns fall through to the screen beneath.
class MacThreadSkeletonView : public QWidget {
    Q_OBJECT

public:
    explicit MacThreadSkeletonView(bool showsSidebar, QWidget* parent = nullptr);

    bool showsSidebar() const { return showsSidebar_; }
    const MacSkeletonShimmer& shimmer() const { return *shimmer_; }
    // The main column as laid out, its lower part cut off by the view's lower edge.
    QWidget* mainColumn() const { return mainColumn_; }
    QWidget* sidebar() const { return sidebar_; }

private:
    bool showsSidebar_;
    QWidget* mainColumn_;
    QWidget* sidebar_ = nullptr;
    MacSkeletonShimmer* shimmer_;
};

} // namespace keldra
