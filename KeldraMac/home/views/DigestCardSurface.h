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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor stroke_;
    qreal radius_ = 12;
    bool shadow_ = false;
};

} // namespace keldra
