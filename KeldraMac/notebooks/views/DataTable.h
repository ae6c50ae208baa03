#pragma once

#include "charts/ScientificData.h"

#include <QWidget>

#include <vector>

class QTableView;

namespace keldra {

// The first rows of a dataset as a compact read-only table, one column per dataset column, in a
// rounded outline. Only the shown rows are made into table rows; more than ten scroll inside.
class DataTable : public QWidget {
public:
    struct Column {
        QString id;

        bool operator==(const Column&) const = default;
    };
    struct Row {
        // The row's position among the shown rows, from 0.
        int id = 0;
        DataRow values;
    };

    // A negative limit shows no rows.
    DataTable(const ScientificDataset& dataset, int limit, QWidget* parent = nullptr);
    // The table and its model go first: the model reads the rows and columns held here.
    ~DataTable() override;

    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<Row>& rows() const { return rows_; }
    QTableView* table() const { return table_; }

    // The row's value under the column as the table shows it: empty where the row has none.
    static QString cellText(const Row& row, const Column& column);
    // The header and up to ten rows, in points.
    static int heightFor(int shownRows);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    QTableView* table_ = nullptr;
    QWidget* outline_ = nullptr;
};

} // namespace keldra
