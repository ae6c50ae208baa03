/*
 * Swaps a single child view whenever a block is set, and picks that view from the block's kind
 * and, for charts, from their state. Picking a chart view also settles whether a drawing is
 * wanted, which is kept in wantsRender_. askForRender then compares that wish with asked_, the
 * last one sent, and queues a request only while the widget is visible. Setting a block and being
 * shown both lead there, and being hidden clears asked_ so that the next show asks again.
 */
#include "notebooks/views/BlockContent.h"

#include "charts/views/RenderedChartView.h"
#include "charts/views/ScientificChartView.h"
#include "notebooks/views/ChartReferenceIssueView.h"
#include "notebooks/views/ChartUnavailableView.h"
#include "notebooks/views/CodeBlockView.h"
#include "notebooks/views/CodeCellView.h"
#include "notebooks/views/DataBlockView.h"
#include "notebooks/views/FileDataBlockView.h"
#include "notebooks/views/LabelledSource.h"
#include "notebooks/views/ValidityBadge.h"
#include "ui/LayoutItems.h"
#include "ui/MarkdownText.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace keldra {

namespace {

// The presentations of a chart that may ask for a drawing.
enum ChartPresentation { unavailableChart = 2, translatedChart = 4 };

// A badge above the chart when the chart has one.
QWidget* badgedChart(const ChartBlock& chart, QWidget* drawing, QWidget* parent)
{
    // The result is the widget to lay out: the drawing itself, or a stack that has become its
    // parent, so that discarding the result takes the drawing with it.
    if (!chart.badge)
        return drawing;
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ValidityBadge(*chart.badge, stack), 0, Qt::AlignLeft);
    drawing->setParent(stack);
    layout->addWidget(drawing);
    return stack;
}

} // namespace

BlockContent::BlockContent(const DocumentBlock& block, std::optional<NotebookActions> actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("blockContent"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    setBlock(block);
}

void BlockContent::setBlock(const DocumentBlock& block)
{
    // Cleared first because only some chart branches of makeView set it; a chart replaced by prose
    // would otherwise still ask. asked_ is kept, so setting the same chart again while it is shown
    // sends no second request.
    wantsRender_.reset();
    QWidget* made = makeView(block);
    // view_ is null only on the first call, from the constructor. That call also asks for nothing,
    // as the widget is not visible yet.
    if (view_) {
        layout_->removeWidget(view_);
        discardWidget(view_);
    }
    view_ = made;
    layout_->addWidget(view_);
    askForRender();
}

QWidget* BlockContent::makeView(const DocumentBlock& block)
{
    // Code with a language, such as "python", is marked as not run; code with an empty language
    // gets no mark.
    if (const auto* code = block.as<DocumentBlock::Code>())
        return new CodeBlockView(code->language, code->body,
                                 code->language.isEmpty() ? std::nullopt : std::optional<QString>(tr("not run")), this);
    if (const auto* data = block.as<DataBlock>())
        return makeData(*data);
    if (const auto* chart = block.as<ChartBlock>())
        return makeChart(*chart);
    if (const auto* math = block.as<DocumentBlock::Math>())
        return new LabelledSource(QStringLiteral("math"), math->latex, this);
    if (const auto* output = block.as<DocumentBlock::Output>())
        return new LabelledSource(QStringLiteral("output"), output->text, this);
    if (const auto* cell = block.as<CodeCellBlock>())
        return new CodeCellView(*cell, actions_, this);
    // Whatever matched no kind above is shown from its source as Markdown.
    return new MarkdownText({block.source, true, 6, std::nullopt, true}, this);
}

QWidget* BlockContent::makeData(const DataBlock& data)
{
    if (data.file)
        return new FileDataBlockView(data.id, *data.file, data.dataset, data.source, this);
    return new DataBlockView(data, this);
}

QWidget* BlockContent::makeChart(const ChartBlock& chart)
{
    // The order is the priority: a finished drawing wins over an error, an error over an issue,
    // and an issue over the translated model.
    if (chart.render)
        return makeRendered(chart);
    if (chart.renderError) {
        // A chart that only Python draws asks for its drawing.
        if (*chart.renderError == ChartBlock::drawnByPythonError())
            wantsRender_ = renderAsk(unavailableChart, chart);
        return new ChartUnavailableView(chart.json, *chart.renderError, this);
    }
    // Returns before wantsRender_ is set, so a chart with an issue never asks for a drawing.
    if (chart.issue)
        return new ChartReferenceIssueView(*chart.issue, actions_, this);
    // Set before the model is looked at, so a chart whose translation failed asks for a drawing as
    // well.
    wantsRender_ = renderAsk(translatedChart, chart);
    if (const auto* failed = std::get_if<ChartTranslationError>(&chart.model))
        return new ChartUnavailableView(chart.json, failed->message, this);
    return makeTranslated(chart, std::get<ChartModel>(chart.model));
}

QWidget* BlockContent::makeRendered(const ChartBlock& chart)
{
    RenderedChartView::Rerender rerender;
    // Without a cell, actions or a callback, rerender stays empty. The callback is copied into the
    // lambda, so the view does not reach back into actions_.
    if (chart.cellId && actions_ && actions_->rerenderChart)
        rerender = [redraw = actions_->rerenderChart, cellId = *chart.cellId](qint64 width) {
            // The width arrives as 64 bits and the callback takes an int: 3000000000 becomes
            // 2147483647, and -5 becomes 0.
            redraw(cellId, int(std::clamp<qint64>(width, 0, INT_MAX)));
        };
    auto* drawing = new RenderedChartView(*chart.render, chart.caption, chart.provenance, chart.renderNote,
                                          std::move(rerender), this);
    return badgedChart(chart, drawing, this);
}

QWidget* BlockContent::makeTranslated(const ChartBlock& chart, const ChartModel& model)
{
    return badgedChart(chart, new ScientificChartView(model, chart.caption, chart.provenance, this), this);
}

std::optional<BlockContent::RenderAsk> BlockContent::renderAsk(int presentation, const ChartBlock& chart) const
{
    if (!chart.cellId || !actions_ || !actions_->rerenderChart)
        return std::nullopt;
    // The presentation is part of the key, so a cell whose chart goes from unavailable to
    // translated asks again: (2, "c1") differs from (4, "c1").
    return RenderAsk{presentation, *chart.cellId};
}

void BlockContent::askForRender()
{
    if (!isVisible() || !wantsRender_ || wantsRender_ == asked_)
        return;
    // Noted before the call is queued, so another askForRender before the event loop runs does not
    // queue the same request twice.
    asked_ = wantsRender_;
    // After the layout that showed the chart, not inside it.
    QMetaObject::invokeMethod(this, [redraw = actions_->rerenderChart, cellId = wantsRender_->second] {
        // Runs on captured copies, so a block set in the meantime does not change which cell is
        // drawn. With this widget as context, the queued call is dropped if the widget is
        // destroyed first.
        redraw(cellId, chartRenderWidth);
    }, Qt::QueuedConnection);
}

void BlockContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a window is restored, and
    // do not count as the block appearing.
    if (!event->spontaneous())
        askForRender();
}

void BlockContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Appearing again asks again, as a chart that went away no longer waits for its drawing.
    if (!event->spontaneous())
        asked_.reset();
}

} // namespace keldra
