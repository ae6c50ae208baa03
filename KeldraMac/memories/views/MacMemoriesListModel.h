#pragma once

#include "api/models/MemoryItem.h"

#include <QAbstractListModel>
#include <QString>

#include <variant>
#include <vector>

namespace keldra {

// The header of one recency section: its group's id and title and the number of its memories.
struct MemoriesSectionRow {
    QString id;
    QString title;
    int count = 0;
};

// What the list shows when the filters leave nothing.
struct MemoriesEmptyRow {
    QString title;
    QString subtitle;
};

using MemoriesListRow = std::variant<MemoriesSectionRow, MemoryItem, MemoriesEmptyRow>;

// The rows of the memories list for one QListView: each section's header followed by its
// memories, or the empty state.
class MacMemoriesListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Kind { section, memory, empty };
    // The row's accessibility identifier: "memories-section-" + group id, "memory-row-" + memory id.
    static constexpr int IdentifierRole = Qt::UserRole;

    explicit MacMemoriesListModel(QObject* parent = nullptr);

    void setRows(std::vector<MemoriesListRow> rows);
    const std::vector<MemoriesListRow>& rows() const { return rows_; }

    Kind kind(const QModelIndex& index) const;
    const MemoriesListRow& row(const QModelIndex& index) const;
    // The memory of a memory row; the index must be one.
    const MemoryItem& memory(const QModelIndex& index) const;
    // The model row of the memory with the id, or -1.
    int rowOf(const QString& memoryId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<MemoriesListRow> rows_;
};

} // namespace keldra
