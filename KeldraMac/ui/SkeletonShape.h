#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace keldra {

// A grey rounded placeholder shown while content loads, with a soft highlight sweeping from left
// to right across it every 1.5 seconds while it is on screen. Without a width it takes the width
// it is offered.
class SkeletonShape : public QWidget {
    Q_OBJECT

public:
    SkeletonShape(std::optional<qreal> width, qreal height, qreal cornerRadius, QWidget* parent = nullptr);

    bool isShimmering() const;
    // How far the highlight is shifted from the centre now: from -200 to +200 points.
    qreal highlightOffset() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<qreal> width_;
    qreal height_;
    qreal cornerRadius_;
    QVariantAnimation* shimmer_;
};

} // namespace keldra
