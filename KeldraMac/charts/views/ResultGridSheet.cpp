/*
 * Shows one of a cell's results, chosen by ref, and keeps the header and the content area in step
 * with that choice. A new ref or a new list of results goes through refresh(), which finds the
 * chosen result, makes its model and then updates the chooser, the actions and the content. The
 * header is built once, while the content widget is replaced when the chosen result differs from
 * the one on show. Export looks the result up again at the click; charting uses the spec kept by
 * the last refresh.
 */
#include "charts/views/ResultGridSheet.h"

#include "charts/ResultGridModel.h"
#include "charts/views/ResultGrid.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/HiddenTitle.h"
#include "ui/Labels.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal sheetColumnWidth = 150;

QFont sheetRefFont()
{
    QFont font = monospacedFont(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Fills the content area when there is no model to show. Equal stretches above and below keep the
// symbol and title in the middle.
QWidget* noResultView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("noResult"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    QLabel* symbol = PaletteWidgets::symbol(QStringLiteral("tablecells"), 32, Palette::secondaryLabel, view);
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    QLabel* title = PaletteWidgets::text(QStringLiteral("noResultTitle"), Fonts::system(17, QFont::DemiBold),
                                         Palette::label, view);
    title->setText(QStringLiteral("No result"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addStretch(1);
    return view;
}

} // namespace

// selectedRef_ has to read results_, not the parameter, which has been moved from by then. This
// works because results_ is declared before selectedRef_. An empty list gives an empty ref, and
// the sheet opens on the empty view.
ResultGridSheet::ResultGridSheet(QString cellId, std::vector<NotebookResultRow> results,
                                 std::optional<NotebookActions> actions, Pasteboard& pasteboard, QWidget* parent)
    : QDialog(parent), cellId_(std::move(cellId)), results_(std::move(results)), actions_(std::move(actions)),
      pasteboard_(pasteboard), selectedRef_(results_.empty() ? QString() : results_.front().ref)
{
    setObjectName(QStringLiteral("resultGridSheet"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(760, 520);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addHeader(*layout);
    layout->addWidget(PaletteWidgets::divider(Palette::separator, this));
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_, 1);
    // Comes last because it writes to the header's widgets and adds the grid to content_, so both
    // must exist.
    refresh();
}

ResultGridSheet::~ResultGridSheet() = default;

void ResultGridSheet::addHeader(QVBoxLayout& layout)
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);

    refLabel_ = PaletteWidgets::text(QStringLiteral("resultRef"), sheetRefFont(), Palette::label, bar);
    row->addWidget(refLabel_);
    picker_ = new QComboBox(bar);
    picker_->setObjectName(QStringLiteral("Result"));
    accessibility::setHiddenTitle(*picker_, QStringLiteral("Result"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires for the user's choice and not when refreshChooser() sets the index. The
    // index fits results_ because the items are added in the same order.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(results_.size()))
            setSelectedRef(results_[index].ref);
    });
    row->addWidget(picker_);
    row->addStretch(1);

    export_ = new QToolButton(bar);
    export_->setObjectName(QStringLiteral("exportResult"));
    export_->setText(QStringLiteral("Export"));
    export_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    export_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(export_);
    // The init capture gives each slot its own copy of the format, as the pairs are gone once the
    // loop ends.
    for (const auto& [title, format] : {std::pair{QStringLiteral("CSV…"), QStringLiteral("csv")},
                                        std::pair{QStringLiteral("Parquet…"), QStringLiteral("parquet")}})
        connect(menu->addAction(title), &QAction::triggered, this, [this, format = format] {
            // The result is looked up at the click, so an export after setResults() takes the row
            // from the new list.
            if (const NotebookResultRow* result = selectedResult(); result && actions_ && actions_->exportResult)
                actions_->exportResult(*result, format);
        });
    export_->setMenu(menu);
    row->addWidget(export_);

    chart_ = new QPushButton(QStringLiteral("Chart this"), bar);
    chart_->setObjectName(QStringLiteral("chartThis"));
    // A button in a dialog is auto-default and would take Return while it has focus. Turning that
    // off leaves Return to Done.
    chart_->setAutoDefault(false);
    connect(chart_, &QPushButton::clicked, this, &ResultGridSheet::chartThis);
    row->addWidget(chart_);

    done_ = new QPushButton(QStringLiteral("Done"), bar);
    done_->setObjectName(QStringLiteral("done"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done_);
    layout.addWidget(bar);
    // Icons keep the colour they were made with, so both are made again when the appearance
    // changes.
    const auto icons = [this] {
        export_->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"), 13, Palette::label()));
        chart_->setIcon(Symbols::icon(QStringLiteral("chart.xyaxis.line"), 13, Palette::label()));
    };
    icons();
    connect(&Appearance::shared(), &Appearance::changed, this, icons);
}

// A ref that no result has is accepted too: the lookup then finds nothing and the empty view is
// shown.
void ResultGridSheet::setSelectedRef(const QString& ref)
{
    if (ref == selectedRef_)
        return;
    selectedRef_ = ref;
    refresh();
}

// If the new list lacks the chosen ref, the ref is still kept, and the empty view stays until a
// list with it arrives or another ref is chosen.
void ResultGridSheet::setResults(std::vector<NotebookResultRow> results)
{
    results_ = std::move(results);
    refresh();
}

// The pointer leads into results_ and ends with the next setResults(), so callers use it at once
// and don't store it. It is null when no ref matches.
const NotebookResultRow* ResultGridSheet::selectedResult() const
{
    for (const NotebookResultRow& result : results_)
        if (result.ref == selectedRef_)
            return &result;
    return nullptr;
}

std::optional<ResultGridModel> ResultGridSheet::selectedModel() const
{
    const NotebookResultRow* result = selectedResult();
    if (!result)
        return std::nullopt;
    return ResultGridModel::make(result->ref, result->schema, result->previewRows, result->rowCount);
}

// The model is made once here and shared, so the chart button and the grid are based on the same
// one.
void ResultGridSheet::refresh()
{
    const std::optional<ResultGridModel> model = selectedModel();
    refreshChooser();
    refreshActions(model);
    showContent(selectedResult(), model);
}

void ResultGridSheet::refreshChooser()
{
    const bool picking = results_.size() >= 2;
    refLabel_->setVisible(!picking);
    refLabel_->setText(selectedRef_);
    picker_->setVisible(picking);
    // Clearing and refilling the picker moves its current index, so its signals are held back
    // until the right index is set again.
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    for (const NotebookResultRow& result : results_)
        picker_->addItem(result.ref);
    // The first match wins, as in selectedResult(): refs a, b, a with a chosen give 0. With no
    // match the index stays -1 and the picker shows no choice.
    int index = -1;
    for (int i = 0; i < static_cast<int>(results_.size()) && index < 0; ++i)
        if (results_[i].ref == selectedRef_)
            index = i;
    picker_->setCurrentIndex(index);
}

void ResultGridSheet::refreshActions(const std::optional<ResultGridModel>& model)
{
    const NotebookResultRow* result = selectedResult();
    export_->setVisible(actions_ && actions_->exportResult && result);
    if (result)
        export_->setToolTip(Labels::plainToolTip(QStringLiteral("Save all ") + QLocale().toString(result->rowCount) +
                                                 QStringLiteral(" rows of ") + result->ref));
    // Kept for chartThis(), so the button is offered on the same spec that a click inserts.
    chartSpec_ = model ? model->chartSpec() : std::nullopt;
    chart_->setVisible(actions_ && chartSpec_);
    if (model)
        chart_->setToolTip(Labels::plainToolTip(QStringLiteral("Add a chart cell below this one that draws ") + model->ref));
}

void ResultGridSheet::showContent(const NotebookResultRow* result, const std::optional<ResultGridModel>& model)
{
    // The cell's row is refreshed often with the same results; a grid is rebuilt only for another
    // result, so the sort, filters, selection and focus made on this one stay.
    std::optional<NotebookResultRow> showing = result ? std::optional(*result) : std::nullopt;
    // On the first call both sides may be empty and so equal, though no widget exists yet. Testing
    // shown_ makes that call go on and build the empty view.
    if (shown_ && showing == shownResult_)
        return;
    shownResult_ = std::move(showing);
    // Another result is another grid: its sort, filters and selection start afresh.
    if (shown_) {
        // The old widget leaves the layout and is hidden at once, so it can't show beside the new
        // one. Its deletion waits for the event loop, which lets a handler of its own that is
        // still running finish.
        content_->removeWidget(shown_);
        shown_->hide();
        shown_->deleteLater();
    }
    // Becomes null again when there is no model, so grid() doesn't return the widget just given up
    // for deletion.
    grid_ = model ? new ResultGrid(*model, sheetColumnWidth, pasteboard_, this) : nullptr;
    shown_ = grid_ ? static_cast<QWidget*>(grid_) : noResultView(this);
    content_->addWidget(shown_);
}

// Without actions or a spec a click changes nothing and the sheet stays open. Otherwise the
// notebook gets the cell's id with the spec, and the sheet closes.
void ResultGridSheet::chartThis()
{
    if (!actions_ || !chartSpec_)
        return;
    if (actions_->insertChart)
        actions_->insertChart(cellId_, *chartSpec_);
    accept();
}

} // namespace keldra

