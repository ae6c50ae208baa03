#pragma once

#include "ui/PaletteWidgets.h"

#include <QWidget>

namespace keldra {

// A card drawn in one colour: a wash of it behind the content and an outline of it, on a rounded
// rectangle of radius 16. The work cards and the reported notice each take their own strengths.
class TintedCard : public QWidget {
    Q_OBJECT

public:
    TintedCard(PaletteWidgets::Role colour, qreal fillOpacity, qreal strokeOpacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteWidgets::Role colour_;
    qreal fillOpacity_;
    qreal strokeOpacity_;
};

} // namespace keldra
