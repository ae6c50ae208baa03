#pragma once

#include "charts/ResultGridModel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;

namespace keldra {

// One filter of a result grid: its column, its operator, a value field where the operator takes
// one, and a button that removes it. Every edit is reported as the whole changed filter.
class ResultGridFilterChip : public QWidget {
    Q_OBJECT
public:
    ResultGridFilterChip(const ResultGridModel::Filter& filter, const std::vector<ResultGridModel::Column>& columns,
                         QWidget* parent = nullptr);

    const ResultGridModel::Filter& filter() const { return filter_; }
    QComboBox* columnPicker() const { return column_; }
    QComboBox* operatorPicker() const { return operator_; }
    QLineEdit* valueField() const { return value_; }

signals:
    void changed(ResultGridModel::Filter filter);
    void removeRequested(QUuid id);

private:
    void edit(const std::function<void(ResultGridModel::Filter&)>& change);

    ResultGridModel::Filter filter_;
    QComboBox* column_ = nullptr;
    QComboBox* operator_ = nullptr;
    QLineEdit* value_ = nullptr;
};

} // namespace keldra
