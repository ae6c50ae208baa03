/*
 * Stacks an optional note, the chart frame and an optional caption and provenance, and holds the
 * render, pointer and drawn width that the frame works from. The setters ignore an equal value and
 * otherwise store the new one; setRender and setPointer then notify the frame. A changed render or
 * width also passes through restartRerenderTask, which may start a one-shot timer, and when that
 * fires rerenderNow asks the owner for a new width. Showing the view begins this tracking and
 * hiding it ends it.
 */
#include "charts/views/RenderedChartView.h"

#include "charts/views/RenderedChartFrame.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace keldra {

RenderedChartView::RenderedChartView(ChartRender render, std::optional<QString> caption,
    std::optional<QString> provenance, std::optional<QString> note, Rerender rerender, QWidget* parent)
    : QWidget(parent)
    , render_(std::move(render))
    , caption_(std::move(caption))
    , rerender_(std::move(rerender))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (note) {
        note_ = Labels::plainText(QStringLiteral("renderedChartNote"), Fonts::system(11), this);
        note_->setText(*note);
        note_->setWordWrap(true);
        layout->addWidget(note_);
    }
    frame_ = new RenderedChartFrame(*this);
    frame_->setAccessibleName(caption_.value_or(QStringLiteral("Chart")));
    layout->addWidget(frame_, 0, Qt::AlignLeft | Qt::AlignTop);
    if (caption_ || provenance) {
        auto* footer = new QVBoxLayout;
        footer->setSpacing(2);
        if (caption_) {
            captionLabel_ = Labels::plainText(QStringLiteral("renderedChartCaption"), Fonts::system(12), this);
            captionLabel_->setText(*caption_);
            captionLabel_->setWordWrap(true);
            footer->addWidget(captionLabel_);
        }
        if (provenance) {
            provenance_ = Labels::plainText(QStringLiteral("renderedChartProvenance"), Fonts::system(11), this);
            provenance_->setText(*provenance);
            provenance_->setWordWrap(true);
            footer->addWidget(provenance_);
        }
        layout->addLayout(footer);
    }
    layout->addStretch();
    applyColors();
    // With the view as context the connection ends when the view does, so the lambda can't run on
    // a destroyed one.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        applyColors();
        frame_->appearanceChanged();
    });
    rerenderTimer_.setObjectName(QStringLiteral("rerenderWait"));
    rerenderTimer_.setSingleShot(true);
    rerenderTimer_.setTimerType(Qt::PreciseTimer);
    connect(&rerenderTimer_, &QTimer::timeout, this, &RenderedChartView::rerenderNow);
}

RenderedChartView::~RenderedChartView() = default;

void RenderedChartView::applyColors()
{
    // The labels exist only for texts that were given, so each pointer is tested first.
    if (note_)
        Labels::setTextColor(*note_, Palette::secondaryLabel());
    if (captionLabel_) {
        QColor primary = Palette::label();
        primary.setAlphaF(primary.alphaF() * 0.8f);
        Labels::setTextColor(*captionLabel_, primary);
    }
    if (provenance_)
        Labels::setTextColor(*provenance_, Palette::secondaryLabel());
}

void RenderedChartView::setRender(ChartRender render)
{
    if (render == render_)
        return;
    render_ = std::move(render);
    frame_->renderChanged();
    restartRerenderTask();
}

void RenderedChartView::setPointer(std::optional<QPointF> pointer)
{
    if (pointer == pointer_)
        return;
    pointer_ = pointer;
    frame_->pointerChanged();
}

void RenderedChartView::setDrawnWidth(double width)
{
    if (width == drawnWidth_)
        return;
    drawnWidth_ = width;
    restartRerenderTask();
}

qint64 RenderedChartView::rerenderTarget(double width)
{
    // Rounds up to the next step, so 610 gives 640. NaN, infinite, non-positive and huge values
    // give 0, because casting a double outside the integer's range is undefined.
    const double target = std::ceil(width / 40) * 40;
    return std::isfinite(target) && target > 0 && target < 1e15 ? qint64(target) : 0;
}

bool RenderedChartView::rerenderNeeded(double width, double renderWidth)
{
    // The rounded width is compared, not the raw one. For a render 640 wide, 790 rounds to 800,
    // exactly a quarter away, and isn't enough; 810 rounds to 840 and is.
    return width > 0 && renderWidth > 0 && std::abs(double(rerenderTarget(width)) - renderWidth) / renderWidth > 0.25;
}

void RenderedChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Forgetting the last step lets a wait start again for the same width.
    taskIdentity_.reset();
    restartRerenderTask();
}

void RenderedChartView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    rerenderTimer_.stop();
    taskIdentity_.reset();
}

// The wait restarts only when the 40-point step changes, so the owner is asked once, after the
// width has settled for the delay.
void RenderedChartView::restartRerenderTask()
{
    // Nothing is requested while hidden. Qt marks a widget visible before sending its show event,
    // so the call from showEvent passes this test.
    if (!isVisible())
        return;
    const bool needed = rerenderNeeded(drawnWidth_, render_.width);
    // 0 stands for no need of a new render, which differs from the unset identity after a hide.
    // Widths 810 and 830 both give 840 and share one wait.
    const qint64 identity = needed ? rerenderTarget(drawnWidth_) : 0;
    if (taskIdentity_ == identity)
        return;
    taskIdentity_ = identity;
    rerenderTimer_.stop();
    if (!needed || !rerender_)
        return;
    ++rerenderWaits_;
    rerenderTimer_.start(delay_);
}

void RenderedChartView::rerenderNow()
{
    // The need is tested again with the values of this moment, and the owner receives the rounded
    // step rather than the drawn width.
    if (rerender_ && rerenderNeeded(drawnWidth_, render_.width))
        rerender_(rerenderTarget(drawnWidth_));
}

} // namespace keldra
