#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace keldra {

class MacHomeListMotion;
struct ThreadTrack;

// Paints every row of the home list (Thread and archived cards, section headers, the loading line,
// the empty state) without a widget per row, and routes a click on a row's star.
class MacHomeListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using OpenItemId = std::function<std::optional<QString>()>;

    explicit MacHomeListDelegate(OpenItemId openItemId, QObject* parent = nullptr);

    // The list's width: rows fill it and wrap their summaries within it.
    void setRowWidth(int width);
    // The height the digest card's slot takes; the card lies over it.
    void setDigestHeight(int height);
    // Rows are painted where the motion has them, which may differ from their place for a moment.
    void setMotion(const MacHomeListMotion* motion) { motion_ = motion; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Forgets the measured row heights after the rows' contents changed.
    void clearSizeCache()
    {
        heights_.clear();
        archivedHeights_.clear();
    }

    // The card of a row inside the list's row rect: inset from the list's edges, below the gap.
    static QRect cardRect(const QRect& rowRect);

signals:
    // By value, as every signal here: the toggle publishes a new list, and the row the id was read
    // from goes with the old one while the slots still run.
    void favoriteToggled(QString threadId);
    // A click on a Thread or archived row outside its star.
    void rowClicked(QModelIndex index);

private:
    int measuredHeight(const QModelIndex& index, int width) const;

    OpenItemId openItemId_;
    const MacHomeListMotion* motion_ = nullptr;
    int digestHeight_ = 0;
    int rowWidth_ = 0;
    // Row heights for one width: filtering re-lays out every row, and measuring a row means laying
    // out its wrapped summary. A Thread's is kept by its track's address, which holds for one list
    // of Threads (the body forgets the heights when the list changes) and costs no string hashing
    // per row; an archived item's, whose row is a copy, by its id.
    mutable QHash<const ThreadTrack*, int> heights_;
    mutable QHash<QString, int> archivedHeights_;
    mutable int measuredWidth_ = 0;
};

} // namespace keldra
