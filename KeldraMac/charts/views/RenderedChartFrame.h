#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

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

    // Drawing again is needed: a new render or appearance.
    void renderChanged();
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
    std::optional<QString> chosenSVG() const;
    void drawContent();
    void placeLayers();

    RenderedChartView& view_;
    ChartLabelsOverlay* labels_ = nullptr;
    RenderedChartHoverOverlay* hover_ = nullptr;
    QPixmap drawn_;
    QImage png_;
};

} // namespace keldra
