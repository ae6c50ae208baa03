/*
 * Gives the table its cells through a list of positions, so filtering and sorting replace that
 * list and leave the result's rows alone. With shown_ = {4, 1}, table row 0 reads rows[4] and row
 * 1 reads rows[1]. The selection counts table rows, not positions in the result.
 */
#include "charts/views/ResultGridTableModel.h"

#include "ui/Labels.h"
#include "ui/Palette.h"


namespace keldra {

namespace {

const QString missingCellText = QStringLiteral("\u2014");

} // namespace

// Only a reference is kept, so the model passed in must outlive this object.
ResultGridTableModel::ResultGridTableModel(const ResultGridModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model)
{
}

// Row count and order may both change, hence a full reset. selection_ is left as it was and may
// now point at other rows until setSelection() is called.
void ResultGridTableModel::setShown(std::vector<int> positions)
{
    beginResetModel();
    shown_ = std::move(positions);
    endResetModel();
}

void ResultGridTableModel::setSelection(const std::set<int>& selection)
{
    selection_ = selection;
    // With no rows the last index would be row -1, which is invalid, so no change is sent.
    if (!shown_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int ResultGridTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ResultGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(model_.columns.size());
}

QVariant ResultGridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const ResultGridModel::Column& column = model_.columns[index.column()];
    // The bounds test above covers the table row only; the entries of shown_ must themselves be
    // valid positions in rows.
    const ResultGridModel::Value value = model_.rows[shown_[index.row()]].value(column.name);
    const bool numeric = isNumericResultType(column.type);
    switch (role) {
    case Qt::DisplayRole:
        return value.isNull() ? missingCellText : value.text();
    case Qt::ToolTipRole:
        return value.isNull() ? QVariant() : QVariant(Labels::plainToolTip(value.text()));
    case Qt::ForegroundRole:
        return value.isNull() ? Palette::tertiaryLabel() : Palette::label();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
        // Selection goes before striping, so a selected odd row gets the full selection colour.
        // Other odd rows get a half-transparent stripe and even ones nothing.
        if (selection_.count(index.row()))
            return Palette::selectedSurface();
        if (index.row() % 2 == 1) {
            QColor stripe = Palette::mutedSurface();
            stripe.setAlphaF(0.5);
            return stripe;
        }
        return {};
    case numericRole:
        return numeric;
    case missingRole:
        return value.isNull();
    default:
        return {};
    }
}

QVariant ResultGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ResultGridModel::Column& column = model_.columns[section];
    if (role == Qt::DisplayRole)
        return column.name;
    if (role == Qt::ToolTipRole)
        return Labels::plainToolTip(QStringLiteral("Sort by ") + column.name);
    if (role == typeRole)
        return column.type;
    return {};
}

} // namespace keldra
