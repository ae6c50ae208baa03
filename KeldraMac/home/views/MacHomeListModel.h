#pragma once

#include "home/HomeListContent.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace keldra {

// The rows of the home list for one QListView: the digest card's slot first, then the rows the
// filters leave. A row that keeps its identity and value is not reported as changed, so typing
// that leaves most rows in place repaints only what moved.
class MacHomeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Kind { digest, section, thread, archived, loadingMore, empty };
    // What the row under the list says while the next page loads.
    static inline const QString loadingMoreText = QStringLiteral("Loading more\u2026");

    explicit MacHomeListModel(QObject* parent = nullptr);

    // `threads` is the list the rows' Threads point into, kept for as long as the rows are.
    void setRows(std::vector<HomeListRow> rows, std::shared_ptr<const std::vector<ThreadTrack>> threads);
    const std::vector<HomeListRow>& rows() const { return rows_; }

    Kind kind(const QModelIndex& index) const;
    // The row under the digest slot; the index must not be the digest's.
    const HomeListRow& row(const QModelIndex& index) const;
    // The model row of the Thread or archived item with the id, or -1.
    int rowOf(const QString& id) const;
    // What a row stays known by across changes: a Thread's or archived item's id, "#" and the
    // section for a header; empty for the digest slot, the loading line and the empty state.
    static QString key(const HomeListRow& row);
    QString key(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<HomeListRow> rows_;
    std::shared_ptr<const std::vector<ThreadTrack>> threads_;
};

} // namespace keldra
