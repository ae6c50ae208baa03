#pragma once

#include <QColor>
#include <QWidget>

namespace keldra {

// A rounded card behind its children: a fill, a one-point outline and an optional soft shadow.
class DigestCardSurface : public QWidget {
    Q_OBJECT

public:
    explicit DigestCardSurface(QWidget* parent = nullptr);

    void setLook(QColor fill, QColor stroke, qreal radius, bool shadow);
    // The rectangle the outline follows, and the room between it and the widget's edges (its
    // stroke's outer half, and below it the shadow when there is one). A padding as seen is
    // measured from the outline: add this room to the content's margins.
    QRectF cardRect() const;
    QMargins outlineInset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor stroke_;
    qreal radius_ = 12;
    bool shadow_ = false;
};

} // namespace keldra
