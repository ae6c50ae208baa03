/*
 * Holds the rows as one flat vector of variants and shows them to the view shifted down by one,
 * because model row 0 is the digest slot and has no entry in the vector. setRows() is the only way
 * in: it compares the new rows with the old by position and reports either single changes or a
 * reset. Thread rows hold pointers into the shared list kept beside them, so rows and list are
 * replaced together.
 */
#include "home/views/MacHomeListModel.h"

#include "threads/views/MacPinnedSectionHeader.h"
#include "threads/views/MacThreadRow.h"

namespace keldra {

namespace {

constexpr int digestRows = 1;

QString identity(const HomeListRow& row)
{
    if (const auto* thread = std::get_if<HomeThreadRow>(&row))
        return thread->track->id;
    if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
        return item->id;
    if (const auto* header = std::get_if<HomeSectionRow>(&row))
        return thread_list_section::toRaw(header->section);
    return {};
}

} // namespace

MacHomeListModel::MacHomeListModel(QObject* parent) : QAbstractListModel(parent) {}

void MacHomeListModel::setRows(std::vector<HomeListRow> rows, std::shared_ptr<const std::vector<ThreadTrack>> threads)
{
    // One pass over the rows: those changed in place are reported one by one; any other change
    // resets the list. The new rows replace all the old ones either way, since the old ones may
    // point into the list being let go.
    std::vector<std::size_t> changed;
    // Rows are compared by position. If only the third of three rows changed its value, one
    // dataChanged goes out, for model row 3; if two Threads trade places, their identities differ
    // and the list resets.
    bool sameShape = rows.size() == rows_.size();
    for (std::size_t i = 0; sameShape && i < rows.size(); ++i) {
        if (rows[i] == rows_[i])
            continue;
        // Reading the old identities follows pointers into the old list, so this has to happen
        // before threads_ is replaced.
        sameShape = rows[i].index() == rows_[i].index() && identity(rows[i]) == identity(rows_[i]);
        changed.push_back(i);
    }
    if (!sameShape)
        beginResetModel();
    // The old rows go before the list they point into, and signals follow only when both are new,
    // so a view that reads back at once gets matching data.
    rows_ = std::move(rows);
    threads_ = std::move(threads);
    if (!sameShape) {
        endResetModel();
        return;
    }
    for (const std::size_t i : changed) {
        const QModelIndex changedIndex = index(static_cast<int>(i) + digestRows);
        emit dataChanged(changedIndex, changedIndex);
    }
}

QString MacHomeListModel::key(const HomeListRow& row)
{
    // The prefix keeps a header apart from a Thread whose id happens to equal the section's raw
    // string.
    if (std::holds_alternative<HomeSectionRow>(row))
        return u'#' + identity(row);
    return identity(row);
}

QString MacHomeListModel::key(const QModelIndex& index) const
{
    return index.row() < digestRows ? QString() : key(row(index));
}

MacHomeListModel::Kind MacHomeListModel::kind(const QModelIndex& index) const
{
    // An invalid index has row -1 and so counts as the digest too.
    if (index.row() < digestRows)
        return Kind::digest;
    // Indexed by the variant's active alternative: the order must follow that of HomeListRow, and
    // a new alternative needs its entry here.
    static constexpr Kind kinds[] = {Kind::section, Kind::thread, Kind::archived, Kind::loadingMore, Kind::empty};
    return kinds[row(index).index()];
}

const HomeListRow& MacHomeListModel::row(const QModelIndex& index) const
{
    // Model row 3 is rows_[2]. For the digest slot the subtraction gives -1, which becomes a huge
    // unsigned position, and at() throws.
    return rows_.at(static_cast<std::size_t>(index.row() - digestRows));
}

int MacHomeListModel::rowOf(const QString& id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Headers have an identity as well, so they are left out to keep a section's raw string
        // from matching an id.
        const bool item =
            std::holds_alternative<HomeThreadRow>(rows_[i]) || std::holds_alternative<ArchivedThreadItem>(rows_[i]);
        if (item && identity(rows_[i]) == id)
            return static_cast<int>(i) + digestRows;
    }
    return -1;
}

int MacHomeListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children under a valid parent. With no rows set the count is still 1, for
    // the digest slot.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size()) + digestRows;
}

QVariant MacHomeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < digestRows)
        return {};
    const HomeListRow& value = row(index);
    // A screen reader hears what the row paints: a Thread's summary, section, drafts and date, and
    // a section's count.
    if (role == Qt::AccessibleTextRole) {
        if (const auto* thread = std::get_if<HomeThreadRow>(&value))
            return MacThreadRow::accessibleText(*thread->track, MacThreadRowState::of(*thread->track, false));
        if (const auto* header = std::get_if<HomeSectionRow>(&value))
            return MacPinnedSectionHeader::title(header->section) + QStringLiteral(", ") + QString::number(header->count);
        if (std::holds_alternative<HomeLoadingMoreRow>(value))
            return loadingMoreText;
        if (const auto* empty = std::get_if<HomeListEmptyState>(&value))
            return empty->title;
    }
    if (role == Qt::AccessibleDescriptionRole) {
        if (const auto* empty = std::get_if<HomeListEmptyState>(&value))
            return empty->subtitle;
    }
    if (role == Qt::DisplayRole) {
        if (const auto* thread = std::get_if<HomeThreadRow>(&value))
            return thread->track->title;
        if (const auto* item = std::get_if<ArchivedThreadItem>(&value))
            return item->subject;
        if (const auto* header = std::get_if<HomeSectionRow>(&value))
            return MacPinnedSectionHeader::title(header->section);
    }
    // An archived item gets here for the accessible text; Qt's item views then fall back to the
    // display text, its subject.
    return {};
}

} // namespace keldra
