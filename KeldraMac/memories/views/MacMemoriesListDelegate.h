#pragma once

#include "memories/views/MacMemoryRow.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

namespace keldra {

// Paints every row of the memories list (section headers, memory cards, the empty state) without
// a widget per row, and routes a click on a row's star or card.
class MacMemoriesListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // How the list shows a memory right now: selection, live recording, pulse and search.
    using RowState = std::function<MacMemoryRowState(const MemoryItem&)>;
    // The card's highlight: selected or shown in the active tab.
    using IsHighlighted = std::function<bool(const QString&)>;

    MacMemoriesListDelegate(RowState rowState, IsHighlighted isHighlighted, QObject* parent = nullptr);

    // The list's width: cards fill it and wrap their snippets within it.
    void setRowWidth(int width);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The card of a row inside the list's row rect: inset from the list's edges, above the gap.
    static QRect cardRect(const QRect& rowRect);
    // The row's content inside its card.
    static QRect contentRect(const QRect& card);

signals:
    // By value, as every signal here: the toggle rebuilds the rows, and the row the id was read from
    // goes with the old ones while the slots still run.
    void favoriteToggled(QString memoryId);
    // A click on a memory's card outside its star, with the modifier keys held.
    void rowClicked(QModelIndex index, Qt::KeyboardModifiers modifiers);

private:
    RowState rowState_;
    IsHighlighted isHighlighted_;
    int rowWidth_ = 0;
    // Heights by memory, snippet and form for one width: measuring means laying out the snippet,
    // and an observation's new result keeps most of them.
    mutable QHash<QString, int> heights_;
    mutable int measuredWidth_ = 0;
};

} // namespace keldra
