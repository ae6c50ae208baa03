#pragma once

#include "charts/ResultGridModel.h"

#include <QTableView>

#include <optional>

namespace keldra {

class ResultGridHeader;

// The result grid's scrolling table: a pinned header of sort buttons over fixed-width cells. Clicks
// are reported with their modifier keys; the grid keeps the selection. Copy and select-all reach
// the grid while the table has focus.
class ResultGridTable : public QTableView {
    Q_OBJECT
public:
    explicit ResultGridTable(qreal columnWidth, QWidget* parent = nullptr);

    // Which column shows the sort's chevron.
    void setSort(const std::optional<ResultGridModel::Sort>& sort, const std::vector<ResultGridModel::Column>& columns);
    void setModel(QAbstractItemModel* model) override;

signals:
    void rowClicked(int position, Qt::KeyboardModifiers modifiers);
    void headerClicked(int section);
    void copyRequested();
    void selectAllRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyColumnWidths();

    qreal columnWidth_ = 150;
    ResultGridHeader* header_ = nullptr;
};

} // namespace keldra
