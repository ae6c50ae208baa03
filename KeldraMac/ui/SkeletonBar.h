#pragma once

#include <QWidget>

#include <optional>

namespace keldra {

// One still placeholder shape of a loading skeleton: a rounded bar in the border colour, of a fixed
// width or, without one, as wide as it is offered. Moving highlights are laid over whole skeletons
// (MacSkeletonShimmer), not over each bar.
class SkeletonBar : public QWidget {
    Q_OBJECT

public:
    SkeletonBar(std::optional<qreal> width, qreal height, qreal cornerRadius, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qreal> width_;
    qreal height_;
    qreal cornerRadius_;
};

} // namespace keldra
