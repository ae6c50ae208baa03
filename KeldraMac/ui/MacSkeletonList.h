#pragma once

#include <QWidget>

namespace keldra {

// The placeholder of a list that is loading: count rows of shimmering grey lines, a title above a
// shorter detail, at the top of the space it is given.
class MacSkeletonList : public QWidget {
    Q_OBJECT

public:
    explicit MacSkeletonList(int count, QWidget* parent = nullptr);

    int count() const { return count_; }

private:
    int count_;
};

} // namespace keldra
