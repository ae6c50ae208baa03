#pragma once

#include <QGraphicsEffect>

class QVariantAnimation;

namespace keldra {

// The moving highlight of a loading placeholder: a soft white band, 0.4 of the content's width,
// sweeping from the left edge to the right edge every 1.6 seconds while the content is shown. It
// lights only the content's opaque pixels, in proportion to their opacity, and takes no input.
// One band and one animation serve the whole decorated widget, however many shapes it holds.
class MacSkeletonShimmer : public QGraphicsEffect {
    Q_OBJECT

public:
    // Decorates the content, which owns the effect from then on.
    explicit MacSkeletonShimmer(QWidget* content);

    // The band's left edge as a fraction of the content's width: from -0.4 (just outside the left
    // edge) to 1.0 (just outside the right edge).
    qreal phase() const;
    // The horizontal span the band covers in a content of that width.
    std::pair<qreal, qreal> bandSpan(qreal width) const;
    bool isSweeping() const;
    // The sweep's clock, for stepping it by hand.
    QVariantAnimation& sweep() const { return *sweep_; }

    static constexpr qreal startPhase = -0.4;
    static constexpr qreal endPhase = 1.0;
    static constexpr qreal bandWidth = 0.4;
    static constexpr int sweepMilliseconds = 1600;

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariantAnimation* sweep_;
};

} // namespace keldra
