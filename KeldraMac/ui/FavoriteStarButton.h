#pragma once

#include "ui/StarPosition.h"

#include <QAbstractButton>

#include <functional>

class QPainter;
class QVariantAnimation;

namespace keldra {

// The star that marks an item as a favourite: amber and filled when it is one, a faint outline
// when not. A tap calls onToggle and bounces the star up by 30 % for 0.2 seconds; the owner flips
// the favourite and passes it back.
class FavoriteStarButton : public QAbstractButton {
    Q_OBJECT

public:
    FavoriteStarButton(bool isFavorite, StarPosition position, std::function<void()> onToggle, QWidget* parent = nullptr);

    bool isFavorite() const { return isFavorite_; }
    void setFavorite(bool isFavorite);
    bool isPressed() const { return isPressed_; }
    qreal symbolSize() const { return symbolSize(position_); }
    QString symbolName() const { return symbolName(isFavorite_); }
    QColor symbolColor() const { return symbolColor(isFavorite_); }
    // The star's scale as drawn now.
    qreal currentScale() const { return scale_; }

    QSize sizeHint() const override;

    static qreal symbolSize(StarPosition position) { return position == StarPosition::titleRow ? 10 : 12; }
    static QString symbolName(bool isFavorite);
    static QColor symbolColor(bool isFavorite);
    // The square the star takes, with room for its bounce.
    static QSize boxSize(StarPosition position);
    // Draws the star centred in the box at the scale; list rows paint it this way without a button.
    static void paintStar(QPainter& painter, const QRectF& box, bool isFavorite, StarPosition position,
                          qreal scale = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();

    bool isFavorite_;
    StarPosition position_;
    std::function<void()> onToggle_;
    bool isPressed_ = false;
    qreal scale_ = 1;
    QVariantAnimation* bounce_;
};

} // namespace keldra
