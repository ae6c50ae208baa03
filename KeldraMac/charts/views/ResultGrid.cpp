/*
 * Shows result rows in a table that can be sorted, filtered, selected and copied, with filter
 * chips above and a count and copy button below. The rows in model_ stay where they are: shown_
 * lists the positions of those that pass the filters, in display order, while selection_ and
 * anchor_ hold positions within shown_. A change of sort or filter goes through rowsChanged, which
 * rebuilds shown_ and clears the selection. Changes of selection go through setSelection, which
 * keeps the table and footer in step.
 */
#include "charts/views/ResultGrid.h"

#include "charts/views/ResultGridFilterChip.h"
#include "charts/views/ResultGridTable.h"
#include "charts/views/ResultGridTableModel.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ResultGrid::ResultGrid(ResultGridModel model, qreal columnWidth, Pasteboard& pasteboard, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("resultGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addFilterBar(*layout);
    layout->addWidget(PaletteWidgets::divider(Palette::separator, this));

    table_ = new ResultGridTable(columnWidth, this);
    // Built from the member, since the constructor's parameter has already been moved from.
    tableModel_ = new ResultGridTableModel(model_, this);
    table_->setModel(tableModel_);
    connect(table_, &ResultGridTable::headerClicked, this, [this](int section) {
        // A section outside the columns is ignored, which keeps the lookup in range.
        if (section >= 0 && section < static_cast<int>(model_.columns.size()))
            toggleSort(model_.columns[section].name);
    });
    connect(table_, &ResultGridTable::rowClicked, this, &ResultGrid::click);
    connect(table_, &ResultGridTable::copyRequested, this, &ResultGrid::copyRows);
    connect(table_, &ResultGridTable::selectAllRequested, this, &ResultGrid::selectAll);
    layout->addWidget(table_, 1);

    layout->addWidget(PaletteWidgets::divider(Palette::separator, this));
    addFooter(*layout);
    // Must come last: it fills the table model, the count label and the copy button, all of which
    // are made above.
    rowsChanged();
}

ResultGrid::~ResultGrid() = default;

void ResultGrid::addFilterBar(QLayout& layout)
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    // The chips have a layout of their own, so rebuildChips can empty it without touching the
    // Filter button beside it.
    chips_ = new QHBoxLayout;
    chips_->setSpacing(8);
    row->addLayout(chips_);
    filterButton_ = new QPushButton(QStringLiteral("Filter"), bar);
    filterButton_->setObjectName(QStringLiteral("addFilter"));
    const auto filterIcon = [this] {
        filterButton_->setIcon(Symbols::icon(QStringLiteral("line.3.horizontal.decrease"), 12, Palette::label()));
    };
    filterIcon();
    // The icon takes its colour when it is made, so a change of appearance needs a new one.
    connect(&Appearance::shared(), &Appearance::changed, filterButton_, filterIcon);
    filterButton_->setFont(Fonts::system(11));
    // A new filter starts on the first column, so there must be one; addFilter makes the same
    // test.
    filterButton_->setEnabled(!model_.columns.empty());
    connect(filterButton_, &QPushButton::clicked, this, &ResultGrid::addFilter);
    row->addWidget(filterButton_);
    row->addStretch(1);
    layout.addWidget(bar);
}

void ResultGrid::addFooter(QLayout& layout)
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    countLabel_ = PaletteWidgets::text(QStringLiteral("resultCount"), Fonts::system(11), Palette::secondaryLabel, footer);
    row->addWidget(countLabel_);
    row->addStretch(1);
    copyButton_ = new QPushButton(footer);
    copyButton_->setObjectName(QStringLiteral("copyRows"));
    copyButton_->setFont(Fonts::system(11));
    connect(copyButton_, &QPushButton::clicked, this, [this] { copyRows(); });
    row->addWidget(copyButton_);
    layout.addWidget(footer);
}

// Repeated clicks on one column go from ascending to descending to unsorted. Another column starts
// at ascending, whatever the direction was before.
void ResultGrid::toggleSort(const QString& column)
{
    if (!sort_ || sort_->column != column)
        sort_ = ResultGridModel::Sort{column, ResultGridModel::Direction::ascending};
    else if (sort_->direction == ResultGridModel::Direction::ascending)
        sort_->direction = ResultGridModel::Direction::descending;
    else
        sort_.reset();
    table_->setSort(sort_, model_.columns);
    rowsChanged();
}

void ResultGrid::click(int position, Qt::KeyboardModifiers modifiers)
{
    // Shift replaces the selection with the rows from the anchor to the click, both included, and
    // leaves the anchor alone. With the anchor at 5, a Shift-click on 2 selects 2 to 5, and a
    // following one on 7 selects 5 to 7. Without an anchor, Shift has no effect of its own.
    if (modifiers.testFlag(Qt::ShiftModifier) && anchor_) {
        std::set<int> range;
        for (int i = std::min(*anchor_, position); i <= std::max(*anchor_, position); ++i)
            range.insert(i);
        setSelection(std::move(range));
        return;
    }
    std::set<int> selection = selection_;
    // By default Qt reports the Command key on macOS as ControlModifier. The click toggles its
    // row: erase returns 0 if the row wasn't selected, and it is then inserted.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if (!selection.erase(position))
            selection.insert(position);
    } else {
        selection = {position};
    }
    // The anchor moves here even when the click has just deselected the row.
    anchor_ = position;
    setSelection(std::move(selection));
}

void ResultGrid::selectAll()
{
    // Counts over the shown rows, so rows that a filter hides are not selected.
    std::set<int> all;
    for (int i = 0; i < static_cast<int>(shown_.size()); ++i)
        all.insert(i);
    setSelection(std::move(all));
}

QString ResultGrid::copyRows()
{
    std::vector<ResultGridModel::Row> rows;
    // With nothing selected, the rows shown are copied in their display order.
    if (selection_.empty()) {
        for (const int position : shown_)
            rows.push_back(model_.rows[position]);
    } else {
        // A stale selection may name positions past the shown rows: those are skipped.
        for (const int position : selection_)
            if (position >= 0 && position < static_cast<int>(shown_.size()))
                rows.push_back(model_.rows[shown_[position]]);
    }
    const QString text = ResultGridModel::tsv(rows, model_.columns);
    pasteboard_.setContents(PasteboardContents{text, std::nullopt, text});
    // Must be set before refreshFooter, which chooses the button's text from it. The next change
    // of selection clears it.
    copied_ = true;
    refreshFooter();
    return text;
}

void ResultGrid::addFilter()
{
    if (model_.columns.empty())
        return;
    ResultGridModel::Filter filter;
    filter.column = model_.columns.front().name;
    filters_.push_back(filter);
    rebuildChips();
    rowsChanged();
}

void ResultGrid::removeFilter(const QUuid& id)
{
    std::erase_if(filters_, [&](const ResultGridModel::Filter& filter) { return filter.id == id; });
    rebuildChips();
    rowsChanged();
}

// The chips are not rebuilt here, since that would replace the very chip in which the user is
// making the change.
void ResultGrid::editFilter(const ResultGridModel::Filter& filter)
{
    for (ResultGridModel::Filter& each : filters_)
        if (each.id == filter.id)
            each = filter;
    rowsChanged();
}

// With 1,200 rows held and 40 shown, the line begins "40 of 1,200 rows" in an English locale; with
// no row filtered out it is "1,200 rows". If the full result has 5,000, a part saying that these
// are the first 1,200 follows, then the number selected, if any.
QString ResultGrid::countLine(int shownCount) const
{
    const QLocale locale;
    const qint64 held = static_cast<qint64>(model_.rows.size());
    QStringList parts;
    if (shownCount == held)
        parts.append(locale.toString(shownCount) + (shownCount == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")));
    else
        parts.append(locale.toString(shownCount) + QStringLiteral(" of ") + locale.toString(held) + QStringLiteral(" rows"));
    if (held < model_.rowCount)
        parts.append(QStringLiteral("the first ") + locale.toString(held) + QStringLiteral(" of ") +
                     locale.toString(model_.rowCount) + QStringLiteral("; sorting and filtering apply to these"));
    if (!selection_.empty())
        parts.append(QString::number(selection_.size()) + QStringLiteral(" selected"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

void ResultGrid::rowsChanged()
{
    shown_ = model_.visibleRowPositions(filters_, sort_);
    tableModel_->setShown(shown_);
    // The selection holds display positions, which would name other rows in the new order, so it
    // is dropped.
    setSelection({});
    refreshFooter();
}

void ResultGrid::setSelection(std::set<int> selection)
{
    // Only a real change resets "Copied" and reaches the table model. The footer is refreshed
    // regardless, as its count may have changed with the rows.
    if (selection != selection_) {
        selection_ = std::move(selection);
        copied_ = false;
        tableModel_->setSelection(selection_);
    }
    refreshFooter();
}

void ResultGrid::rebuildChips()
{
    // A chip may be the sender of the change that rebuilds them.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        // deleteLater waits for the event loop, so the old chip is hidden at once to keep it from
        // showing among the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately.
        delete item;
    }
    for (const ResultGridModel::Filter& filter : filters_) {
        auto* chip = new ResultGridFilterChip(filter, model_.columns, this);
        chip->setObjectName(QStringLiteral("filterChip"));
        connect(chip, &ResultGridFilterChip::changed, this, &ResultGrid::editFilter);
        connect(chip, &ResultGridFilterChip::removeRequested, this, &ResultGrid::removeFilter);
        chips_->addWidget(chip);
    }
}

void ResultGrid::refreshFooter()
{
    countLabel_->setText(countLine(static_cast<int>(shown_.size())));
    // "Copied" takes precedence over the selection's count, while the tooltip below follows the
    // selection alone.
    if (copied_)
        copyButton_->setText(QStringLiteral("Copied"));
    else if (!selection_.empty())
        copyButton_->setText(QStringLiteral("Copy ") + QString::number(selection_.size()) + QStringLiteral(" as TSV"));
    else
        copyButton_->setText(QStringLiteral("Copy as TSV"));
    copyButton_->setToolTip(selection_.empty() ? QStringLiteral("Copy every row shown, with a header row")
                                               : QStringLiteral("Copy the selected rows, with a header row"));
}

} // namespace keldra
