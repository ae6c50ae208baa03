#pragma once

#include "charts/views/ChartSVGCache.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace keldra {

class ChartLabelsOverlay;
class RenderedChartHoverOverlay;
class RenderedChartView;

// The chart of a rendered chart view at its aspect ratio: the drawing (drawn once per size and
// appearance, so that a pointer move only repaints the hover layer over it), its labels and the
// hover layer; follows the pointer and tells the view its width.
class RenderedChartFrame : public QWidget {
    Q_OBJECT

public:
    explicit RenderedChartFrame(RenderedChartView& view);

    static const QString failureText;

    // Whether the current appearance's drawing shows as SVG shapes, as the PNG or as the text.
    enum class Content { shapes, png, failure };
    Content content() const;

    // Drawing again is needed: a new render, or the other appearance's drawing of the same one.
    void renderChanged();
    void appearanceChanged();
    void pointerChanged();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The parsed SVG of the current appearance, looked up once per render and appearance; none
    // without an SVG.
    const ChartSVGCache::Parsed* chosenSVG() const;
    void drawContent();
    void placeLayers();

    RenderedChartView& view_;
    ChartLabelsOverlay* labels_ = nullptr;
    RenderedChartHoverOverlay* hover_ = nullptr;
    QPixmap drawn_;
    QImage png_;
    // The light and the dark SVG's lookups, made when first shown.
    mutable std::array<std::optional<std::shared_ptr<const ChartSVGCache::Parsed>>, 2> parsed_;
};

} // namespace keldra
