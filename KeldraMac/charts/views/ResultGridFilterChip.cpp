/*
 * Builds the editors for one filter around a private copy of it and sends out the whole copy after
 * each user change. The two pickers and the text field write through edit(), which alters the copy
 * and then emits it, while the remove button emits the filter's id and leaves the removal to the
 * receiver. Starting values are set before the signals are connected, so building a chip reports
 * no edit.
 */
#include "charts/views/ResultGridFilterChip.h"

#include "ui/Appearance.h"
#include "ui/HiddenTitle.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace keldra {

ResultGridFilterChip::ResultGridFilterChip(const ResultGridModel::Filter& filter,
                                           const std::vector<ResultGridModel::Column>& columns, QWidget* parent)
    : QWidget(parent), filter_(filter)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    column_ = new QComboBox(this);
    column_->setObjectName(QStringLiteral("Column"));
    accessibility::setHiddenTitle(*column_, QStringLiteral("Column"));
    column_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const ResultGridModel::Column& column : columns)
        column_->addItem(column.name);
    // A name that is not among the columns gives -1, so the picker shows no choice while filter_
    // keeps the name until the user picks another.
    column_->setCurrentIndex(column_->findText(filter_.column, Qt::MatchExactly));
    connect(column_, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { edit([&](ResultGridModel::Filter& f) { f.column = name; }); });
    layout->addWidget(column_);

    operator_ = new QComboBox(this);
    operator_->setObjectName(QStringLiteral("Operator"));
    accessibility::setHiddenTitle(*operator_, QStringLiteral("Operator"));
    operator_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const ResultGridModel::Operator op : ResultGridModel::allOperators())
        operator_->addItem(toRaw(op));
    operator_->setCurrentText(toRaw(filter_.op));
    // The index is a position in allOperators(), since the items were added in that order. value_
    // is created further down, which works because this slot first runs on a later change.
    connect(operator_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const ResultGridModel::Operator op = ResultGridModel::allOperators().at(index);
        // Hiding the field clears neither its text nor filter_.value, so going to an operator
        // without a value and back brings the typed value back.
        value_->setVisible(needsValue(op));
        edit([&](ResultGridModel::Filter& f) { f.op = op; });
    });
    layout->addWidget(operator_);

    value_ = new QLineEdit(filter_.value, this);
    value_->setObjectName(QStringLiteral("filterValue"));
    value_->setPlaceholderText(QStringLiteral("value"));
    value_->setFixedWidth(110);
    value_->setVisible(needsValue(filter_.op));
    connect(value_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](ResultGridModel::Filter& f) { f.value = text; }); });
    layout->addWidget(value_);

    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("removeFilter"));
    remove->setAutoRaise(true);
    // The colour is fixed when the icon is made, so the icon is made again on an appearance
    // change.
    const auto removeIcon = [remove] {
        remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), 12, Palette::secondaryLabel()));
    };
    removeIcon();
    connect(&Appearance::shared(), &Appearance::changed, remove, removeIcon);
    remove->setToolTip(QStringLiteral("Remove this filter"));
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(filter_.id); });
    layout->addWidget(remove);
}

void ResultGridFilterChip::edit(const std::function<void(ResultGridModel::Filter&)>& change)
{
    change(filter_);
    emit changed(filter_);
}

} // namespace keldra
