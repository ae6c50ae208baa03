#pragma once

#include "notebooks/DocumentBlock.h"
#include "notebooks/NotebookActions.h"

#include <QWidget>

#include <optional>
#include <utility>

class QVBoxLayout;

namespace keldra {

// What one block of a block stack shows, chosen by its kind: foldable code and data, a labelled
// formula or output, a notebook cell, prose, or the chart presentation that fits the chart's
// state. Inside a notebook that can draw charts, a chart without a drawing asks for one, 720 points
// wide, once each time it appears for a cell.
class BlockContent : public QWidget {
    Q_OBJECT

public:
    static constexpr int chartRenderWidth = 720;

    BlockContent(const DocumentBlock& block, std::optional<NotebookActions> actions, QWidget* parent = nullptr);

    // Shows another block (or the same block's new state) in place of the one shown.
    void setBlock(const DocumentBlock& block);
    // Takes effect with the next block set.
    void setActions(std::optional<NotebookActions> actions) { actions_ = std::move(actions); }
    QWidget* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A chart presentation that asks for a drawing, and the chart cell it asks for.
    using RenderAsk = std::pair<int, QString>;

    QWidget* makeView(const DocumentBlock& block);
    QWidget* makeData(const DataBlock& data);
    QWidget* makeChart(const ChartBlock& chart);
    QWidget* makeRendered(const ChartBlock& chart);
    QWidget* makeTranslated(const ChartBlock& chart, const ChartModel& model);
    std::optional<RenderAsk> renderAsk(int presentation, const ChartBlock& chart) const;
    void askForRender();

    std::optional<NotebookActions> actions_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* view_ = nullptr;
    std::optional<RenderAsk> wantsRender_;
    std::optional<RenderAsk> asked_;
};

} // namespace keldra
