#pragma once

#include "charts/views/RenderedChartView.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <optional>

namespace keldra {

// The hover rule, dots and readout card over a rendered chart; takes no pointer input.
class RenderedChartHoverOverlay : public QWidget {
    Q_OBJECT

public:
    RenderedChartHoverOverlay(const RenderedChartView& view, QWidget* parent);

    // Lays the readout out for the pointer once and repaints where it was and where it is now, so
    // that a pointer move over a large drawing copies only that much of it.
    void hoverChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect drawnArea() const;
    // The card's surface, outline and shadow, drawn once per size and appearance.
    const QPixmap& cardBackground(QSizeF size);

    const RenderedChartView& view_;
    std::optional<RenderedChartView::HoverOverlay> overlay_;
    QRect lastArea_;
    QPixmap cardBackground_;
    QSizeF cardBackgroundSize_;
    QColor cardBackgroundSurface_;
};

} // namespace keldra
