/*
 * Stacks an optional header, a one-line readout, the chart canvas and an optional footer in one
 * column, the readout only for charts without an arc. The constructor builds these widgets once
 * from the model and the texts passed in. Afterwards this code changes the readout alone: the
 * canvas emits hoveredChanged, setHovered stores the value, and the canvas's hover object turns
 * the stored value into the text shown.
 */
#include "charts/views/ScientificChartView.h"

#include "charts/views/ScientificChartCanvas.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

QColor captionInk()
{
    // Scales the alpha the label colour already has instead of replacing it: 0.5 becomes 0.4, and
    // a fully opaque colour 0.8.
    QColor colour = Palette::label();
    colour.setAlphaF(0.8f * colour.alphaF());
    return colour;
}

QVBoxLayout* stackOf(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

ScientificChartView::ScientificChartView(ChartModel model, std::optional<QString> caption,
                                         std::optional<QString> provenance, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scientificChart"));
    QVBoxLayout* layout = stackOf(this, 8);
    // Asked before the model is moved into the canvas. From then on canvas_->model() is the one to
    // read, so addHeader must run after canvas_ is set.
    const bool arc = model.hasArc();
    canvas_ = new ScientificChartCanvas(std::move(model), this);
    addHeader(*layout);
    if (!arc) {
        // Digits of one width, so the readout does not jitter as the pointer moves.
        readoutLabel_ = PaletteWidgets::equalDigits(QStringLiteral("chartReadout"), Fonts::system(11), Palette::secondaryLabel, this);
        readoutLabel_->setText(QStringLiteral(" "));
        readoutLabel_->setWordWrap(false);
        // One line whatever it holds: a long readout is cut at the view's edge, never widens it.
        readoutLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The space only keeps the line's height: nothing is read out until a value is hovered.
        accessibility::setHidden(readoutLabel_, true);
        layout->addWidget(readoutLabel_);
    }
    canvas_->setFixedHeight(arc ? 240 : 260);
    layout->addWidget(canvas_);
    addFooter(*layout, caption, provenance);
    // Takes up spare height below the footer, so the rows above stay together at the top.
    layout->addStretch();
    connect(canvas_, &ScientificChartCanvas::hoveredChanged, this, &ScientificChartView::setHovered);
}

void ScientificChartView::addHeader(QLayout& layout)
{
    const ChartModel& model = canvas_->model();
    // Presence decides, not length: a title that is present but empty still makes a header. With
    // neither, no widget is added and the layout spends no spacing on one.
    if (!model.title && !model.subtitle)
        return;
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("chartHeader"));
    QVBoxLayout* stack = stackOf(header, 2);
    if (model.title) {
        QLabel* title = PaletteWidgets::text(QStringLiteral("chartTitle"), Fonts::system(14, QFont::DemiBold), Palette::headingInk, header);
        title->setText(*model.title);
        title->setWordWrap(true);
        stack->addWidget(title);
    }
    if (model.subtitle) {
        QLabel* subtitle = PaletteWidgets::text(QStringLiteral("chartSubtitle"), Fonts::system(12), Palette::secondaryLabel, header);
        subtitle->setText(*model.subtitle);
        subtitle->setWordWrap(true);
        stack->addWidget(subtitle);
    }
    layout.addWidget(header);
}

void ScientificChartView::addFooter(QLayout& layout, const std::optional<QString>& caption,
                                    const std::optional<QString>& provenance)
{
    if (!caption && !provenance)
        return;
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("chartFooter"));
    QVBoxLayout* stack = stackOf(footer, 2);
    if (caption) {
        QLabel* label = PaletteWidgets::text(QStringLiteral("chartCaption"), Fonts::system(12), captionInk, footer);
        label->setText(*caption);
        label->setWordWrap(true);
        stack->addWidget(label);
    }
    if (provenance) {
        QLabel* label = PaletteWidgets::text(QStringLiteral("chartProvenance"), Fonts::system(11), Palette::secondaryLabel, footer);
        label->setText(*provenance);
        label->setWordWrap(true);
        stack->addWidget(label);
    }
    layout.addWidget(footer);
}

std::optional<QString> ScientificChartView::readout() const
{
    return canvas_->hover().readout(hovered_);
}

void ScientificChartView::setHovered(const std::optional<PlotValue>& hovered)
{
    if (hovered == hovered_)
        return;
    // Stored before readout() is called, because that reads hovered_ and would otherwise give the
    // text of the previous value. It is stored for arc charts too, which have no label to update.
    hovered_ = hovered;
    if (!readoutLabel_)
        return;
    const std::optional<QString> text = readout();
    readoutLabel_->setText(text.value_or(QStringLiteral(" ")));
    // The accessible name falls back to empty text, not to the space shown, and the label is
    // hidden from accessibility again when there is no readout.
    readoutLabel_->setAccessibleName(text.value_or(QString()));
    accessibility::setHidden(readoutLabel_, !text);
}

} // namespace keldra
