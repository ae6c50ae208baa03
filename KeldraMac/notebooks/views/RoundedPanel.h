#pragma once

#include "ui/PaletteWidgets.h"

#include <QWidget>

namespace keldra {

// A panel drawn as a rounded rectangle of 8 points filled with a palette colour at an opacity; it
// repaints when the appearance changes.
class RoundedPanel : public QWidget {
public:
    explicit RoundedPanel(PaletteWidgets::Role fill, qreal opacity = 1.0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteWidgets::Role fill_;
    qreal opacity_;
};

} // namespace keldra
