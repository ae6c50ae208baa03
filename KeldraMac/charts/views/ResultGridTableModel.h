#pragma once

#include "charts/ResultGridModel.h"

#include <QAbstractTableModel>

#include <set>
#include <vector>

namespace keldra {

// The shown rows of a result grid for its table: one row per shown position, one column per model
// column, with the grid's selection and striping as backgrounds.
class ResultGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Whether the column's cells are numbers, drawn monospaced and right-aligned.
    static constexpr int numericRole = Qt::UserRole + 1;
    // Whether the cell holds no value and shows the dash.
    static constexpr int missingRole = Qt::UserRole + 2;
    // A header section's type word.
    static constexpr int typeRole = Qt::UserRole + 3;

    ResultGridTableModel(const ResultGridModel& model, QObject* parent = nullptr);

    void setShown(std::vector<int> positions);
    void setSelection(const std::set<int>& selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ResultGridModel& model_;
    std::vector<int> shown_;
    std::set<int> selection_;
};

} // namespace keldra
