/*
 * Keeps a column of input rows in step with a list of action fields. A new list is stored whole
 * and filtered, then matched by key against the rows on screen, so surviving rows are updated in
 * place, new keys get new rows and leftover rows are discarded. The layout is then refilled in the
 * new order.
 */
#include "actions/views/ActionFieldsView.h"

#include "actions/views/ActionFieldRow.h"
#include "ui/LayoutItems.h"

#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

ActionFieldsView::ActionFieldsView(ActionFieldsModel& model, std::vector<ActionInputField> fields, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("action-input-form"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    setFields(std::move(fields));
}

std::vector<ActionInputField> ActionFieldsView::visibleFields() const
{
    return visibleFields(fields_);
}

std::vector<ActionInputField> ActionFieldsView::visibleFields(const std::vector<ActionInputField>& fields)
{
    std::vector<ActionInputField> shown;
    for (const ActionInputField& field : fields) {
        // The account and calendar are asked only while they hold the action up.
        const bool chooser = field.key == QLatin1String("account") || field.key == QLatin1String("calendar");
        if (!chooser || field.blocking)
            shown.push_back(field);
    }
    return shown;
}

void ActionFieldsView::setFields(std::vector<ActionInputField> fields)
{
    fields_ = std::move(fields);
    std::vector<ActionFieldRow*> kept;
    for (ActionInputField& field : visibleFields(fields_)) {
        // A reused slot is set to null, hence the null test here. With two fields under one key,
        // the first takes the old row and the second gets a new one.
        const auto same = std::find_if(rows_.begin(), rows_.end(),
                                       [&field](ActionFieldRow* row) { return row && row->field().key == field.key; });
        if (same != rows_.end()) {
            (*same)->setField(std::move(field));
            kept.push_back(*same);
            *same = nullptr;
        } else {
            kept.push_back(new ActionFieldRow(model_, std::move(field), this));
        }
    }
    for (ActionFieldRow* gone : rows_)
        discardWidget(gone);
    rows_ = std::move(kept);
    layoutRows();
}

// Searches the shown rows, so an "account" field that does not block yields nullptr even though
// fields_ holds it.
ActionFieldRow* ActionFieldsView::row(const QString& key) const
{
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&key](const ActionFieldRow* row) { return row->field().key == key; });
    return found == rows_.end() ? nullptr : *found;
}

void ActionFieldsView::layoutRows()
{
    // Deleting a layout item leaves its widget alive as a child of this view, so kept rows survive
    // the refill; the old stretch goes too.
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    for (ActionFieldRow* row : rows_)
        layout_->addWidget(row);
    layout_->addStretch(1);
}

} // namespace keldra
