#pragma once

#include "charts/ChartRender.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace keldra {

class RenderedChartFrame;

// One kernel-rendered chart in a document or notebook column: the SVG of the current appearance
// as shapes with native labels, else the PNG, else a failure text; an optional note above (which
// dims the chart) and caption and provenance below; a hover rule, dots and readout card; and a
// request for a new render when the drawn width moves more than a quarter from the rendered one.
class RenderedChartView : public QWidget {
    Q_OBJECT

public:
    using Rerender = std::function<void(qint64 width)>;

    struct HoverHit {
        const ChartHoverIndex* index = nullptr;
        // At least one, by series index.
        std::vector<ChartHoverIndex::Point> hits;
        double scale = 1; // overlay points per render unit
        QPointF pointer;
    };

    struct ReadoutCard {
        struct Line {
            std::optional<QColor> swatch;
            QString text;
        };
        std::optional<QString> title;
        std::vector<Line> lines;
    };

    struct HoverOverlay {
        struct Dot {
            QPointF center;
            QColor fill;
        };
        QRectF rule;
        std::vector<Dot> dots;
        ReadoutCard card;
        QRectF cardRect;
    };

    static constexpr std::chrono::milliseconds rerenderDelay{1000};

    RenderedChartView(ChartRender render, std::optional<QString> caption, std::optional<QString> provenance,
        std::optional<QString> note, Rerender rerender, QWidget* parent = nullptr);
    ~RenderedChartView() override;

    // A new render for the same view keeps the pointer and the drawn width.
    void setRender(ChartRender render);
    const ChartRender& render() const { return render_; }
    std::optional<QPointF> pointer() const { return pointer_; }
    double drawnWidth() const { return drawnWidth_; }
    RenderedChartFrame* frame() const { return frame_; }
    // While a note shows, the chart is dimmed.
    bool hasNote() const { return note_ != nullptr; }

    std::optional<HoverHit> hoverHit(double width) const;
    std::optional<HoverOverlay> hoverOverlay(QSizeF size) const;
    ReadoutCard readoutCard(const HoverHit& hit) const;
    // The series' colour text as drawn in the appearance ("#1D4ED8" brightens in the dark).
    static QColor seriesColor(const QString& color, bool dark);
    QColor seriesColor(const QString& color) const;
    // The readout for assistive technology: every nearest point's line, joined by "; ".
    QString readoutText() const;
    // The card's natural size with its padding.
    static QSizeF readoutCardSize(const ReadoutCard& card);
    static const QFont& readoutTitleFont();
    static const QFont& readoutLineFont();

    // The drawn width rounded up to a multiple of 40, and whether it lies more than a quarter
    // from the rendered width.
    static qint64 rerenderTarget(double width);
    static bool rerenderNeeded(double width, double renderWidth);

    // For tests: how long the re-render waits for the width to settle, and how many waits began.
    void setRerenderDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    int rerenderWaits() const { return rerenderWaits_; }

    void setPointer(std::optional<QPointF> pointer);
    void setDrawnWidth(double width);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restartRerenderTask();
    void rerenderNow();
    void applyColors();

    ChartRender render_;
    std::optional<QString> caption_;
    Rerender rerender_;
    std::optional<QPointF> pointer_;
    double drawnWidth_ = 0;

    RenderedChartFrame* frame_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    QLabel* provenance_ = nullptr;

    QTimer rerenderTimer_;
    std::chrono::milliseconds delay_ = rerenderDelay;
    std::optional<qint64> taskIdentity_;
    int rerenderWaits_ = 0;
};

} // namespace keldra
