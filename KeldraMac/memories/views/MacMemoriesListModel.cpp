/*
 * Holds the memories list as one flat vector of variants and answers the view and the delegate by
 * which alternative a row holds. setRows swaps the whole vector in one model reset, so references
 * from row and memory, and plain indexes taken earlier, must not be used after it.
 */
#include "memories/views/MacMemoriesListModel.h"

#include "memories/views/MacMemoryRow.h"

namespace keldra {

MacMemoriesListModel::MacMemoriesListModel(QObject* parent) : QAbstractListModel(parent) {}

void MacMemoriesListModel::setRows(std::vector<MemoriesListRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

MacMemoriesListModel::Kind MacMemoriesListModel::kind(const QModelIndex& index) const
{
    static constexpr Kind kinds[] = {Kind::section, Kind::memory, Kind::empty};
    // The table follows the order of the alternatives in MemoriesListRow: 0 is a section, 1 a
    // memory, 2 the empty state. Reordering the variant means reordering the table.
    return kinds[row(index).index()];
}

const MemoriesListRow& MacMemoriesListModel::row(const QModelIndex& index) const
{
    // An invalid index has row -1, which becomes a huge size_t, so at() throws instead of reading
    // outside the vector.
    return rows_.at(std::size_t(index.row()));
}

const MemoryItem& MacMemoriesListModel::memory(const QModelIndex& index) const
{
    return std::get<MemoryItem>(row(index));
}

int MacMemoriesListModel::rowOf(const QString& memoryId) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (const auto* item = std::get_if<MemoryItem>(&rows_[i]); item && item->id == memoryId)
            return int(i);
    return -1;
}

int MacMemoriesListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MacMemoriesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MemoriesListRow& value = row(index);
    if (const auto* header = std::get_if<MemoriesSectionRow>(&value)) {
        if (role == IdentifierRole)
            return QStringLiteral("memories-section-") + header->id;
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return header->title;
    } else if (const auto* item = std::get_if<MemoryItem>(&value)) {
        if (role == IdentifierRole)
            return QStringLiteral("memory-row-") + item->id;
        if (role == Qt::DisplayRole)
            return item->title;
        if (role == Qt::AccessibleTextRole)
            return MacMemoryRow::accessibleText(*item, {});
    } else if (const auto* empty = std::get_if<MemoriesEmptyRow>(&value)) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return empty->title;
        if (role == Qt::AccessibleDescriptionRole)
            return empty->subtitle;
    }
    return {};
}

} // namespace keldra
