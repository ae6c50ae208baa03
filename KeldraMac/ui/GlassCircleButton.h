#pragma once

#include "ui/Color.h"
#include "ui/GlassSurface.h"

#include <QAbstractButton>

#include <variant>

class QVariantAnimation;

namespace keldra {

// The face of a round button: a symbol (drawn semibold at exactly 17 x scale) or a short text (15
// points, 16 points of side space) in a capsule 44 x scale high and at least as wide.
struct GlassCircleLabel {
    struct Symbol {
        QString name;
    };
    struct Text {
        QString text;
    };
    using Content = std::variant<Symbol, Text>;

    Content content;
    Color tint;
    qreal scale = 1;
    GlassSurfaceStyle surface = GlassSurfaceStyle::white;

    // The capsule's size, without the room left for the shadow.
    QSizeF capsuleSize() const;
    qreal symbolPointSize() const { return 17 * scale; }
};

// A round button with press feedback: the face shrinks to 92 % and fades to 85 % while held,
// easing back over 0.12 s; disabled, the whole button shows at 40 %. Clicks count anywhere in the
// capsule.
class GlassCircleButton : public QAbstractButton {
    Q_OBJECT

public:
    GlassCircleButton(GlassCircleLabel label, const QString& accessibilityLabel, QWidget* parent = nullptr);

    const GlassCircleLabel& label() const { return label_; }
    void setLabel(GlassCircleLabel label);
    // 1 at rest, 0 fully pressed.
    qreal pressProgress() const { return pressProgress_; }
    qreal faceScale() const { return 1 - 0.08 * pressProgress_; }
    qreal faceOpacity() const { return 1 - 0.15 * pressProgress_; }
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    bool event(QEvent* event) override;

private:
    void animatePress(bool pressed);
    void paintContent(QPainter& painter, const QRectF& capsule) const;

    GlassCircleLabel label_;
    QVariantAnimation* pressAnimation_ = nullptr;
    qreal pressProgress_ = 0;
};

} // namespace keldra
