#pragma once

#include "charts/ResultGridModel.h"

#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace keldra {

class Pasteboard;
class ResultGridTable;
class ResultGridTableModel;

// One result as a table the user filters, sorts, selects and copies: a filter bar, the table and
// a footer with the count line and the copy button. The model never changes inside a grid;
// selection and anchor are positions in the list of shown rows.
class ResultGrid : public QWidget {
    Q_OBJECT
public:
    ResultGrid(ResultGridModel model, qreal columnWidth, Pasteboard& pasteboard, QWidget* parent = nullptr);
    ~ResultGrid() override;

    const ResultGridModel& model() const { return model_; }
    const std::optional<ResultGridModel::Sort>& sort() const { return sort_; }
    const std::vector<ResultGridModel::Filter>& filters() const { return filters_; }
    const std::set<int>& selection() const { return selection_; }
    std::optional<int> anchor() const { return anchor_; }
    bool copied() const { return copied_; }
    // Positions in the model's rows of the rows shown, in order.
    const std::vector<int>& shownPositions() const { return shown_; }

    void toggleSort(const QString& column);
    // Shift extends from the anchor; Control adds or removes one row; otherwise one row alone.
    void click(int position, Qt::KeyboardModifiers modifiers);
    void selectAll();
    // Writes the chosen rows to the pasteboard and returns the text written.
    QString copyRows();
    void addFilter();
    void removeFilter(const QUuid& id);
    // Replaces the filter with the same id.
    void editFilter(const ResultGridModel::Filter& filter);
    QString countLine(int shownCount) const;

    ResultGridTable* table() const { return table_; }
    QPushButton* filterButton() const { return filterButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QLabel* countLabel() const { return countLabel_; }

private:
    void addFilterBar(QLayout& layout);
    void addFooter(QLayout& layout);
    void rowsChanged();
    void setSelection(std::set<int> selection);
    void rebuildChips();
    void refreshFooter();

    ResultGridModel model_;
    Pasteboard& pasteboard_;
    std::optional<ResultGridModel::Sort> sort_;
    std::vector<ResultGridModel::Filter> filters_;
    std::set<int> selection_;
    std::optional<int> anchor_;
    bool copied_ = false;
    std::vector<int> shown_;

    QHBoxLayout* chips_ = nullptr;
    QPushButton* filterButton_ = nullptr;
    ResultGridTable* table_ = nullptr;
    ResultGridTableModel* tableModel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

} // namespace keldra
