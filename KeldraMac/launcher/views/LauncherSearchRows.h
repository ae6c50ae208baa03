#pragma once

#include "search/MacSearchSection.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractItemView;

namespace keldra {

class LauncherRowStagger;

// An item's tile: its kind's symbol on a wash of the kind's colour, or a typed document's symbol in
// white on its kind's gradient.
struct LauncherKindTile {
    QString symbol;
    QColor colour;
    std::optional<std::pair<QColor, QColor>> gradient;
};
LauncherKindTile launcherKindTile(const MacBrowseItem& item);

// The search list as one column: each section's title line, then its rows. Each line has its kind's
// fixed height, so the list's height is known without measuring. The column is padded at its top
// and bottom inside the scrolled content: the first line's and the last line's places hold the
// padding too, and a line's body is its place without it.
class LauncherSearchRows : public QAbstractListModel {
    Q_OBJECT

public:
    struct Line {
        std::optional<MacSearchSection> header;
        std::optional<MacSearchRow> row;
        // The row's place among the selectable rows, when it is one.
        int selectable = -1;
        // The row's place among all rows, headers left out.
        int position = -1;
    };

    static constexpr int headerHeight = 30;
    static constexpr int padding = 8;
    static constexpr int selectedRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Has assistive technology read the list showing these lines as they are drawn: a section's
    // title as a heading, the selected row as selected.
    static void readAccessibly(QAbstractItemView& list);

    // The scope decides an item's second line: kind words show only where kinds mix.
    void setSections(const std::vector<MacSearchSection>& sections, MacSearchScope scope = MacSearchScope::all);
    MacSearchScope scope() const { return scope_; }
    // Moves the selection at once; a slide already under way ends.
    void setSelection(int selection);
    // The selection's wash on its way from a line to the selected one; at 1 it has arrived.
    void slideFrom(int line, qreal progress);
    // Where the wash is, in the list's coordinates (top and height); none without a selection.
    std::optional<std::pair<qreal, qreal>> highlight() const;
    // Where a line's body starts, in the list's coordinates.
    int lineTop(int line) const { return tops_[size_t(line)]; }
    // The part of a line's place (as the view lays it out) that its body fills.
    QRect body(int line, const QRect& place) const;
    int selection() const { return selection_; }
    int selectableCount() const { return selectableCount_; }
    // The list line of the n-th selectable row; -1 outside them.
    int lineOfSelectable(int selectable) const;
    std::optional<MacSearchRow> selectableRow(int selectable) const;
    const Line& line(int index) const { return lines_[size_t(index)]; }
    // The column's height with its padding; 0 without lines.
    int totalHeight() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Line> lines_;
    std::vector<int> tops_;
    int slideFrom_ = -1;
    qreal slideProgress_ = 1;
    int selectableCount_ = 0;
    int selection_ = 0;
    MacSearchScope scope_ = MacSearchScope::all;
};

// Draws a search line: a section title; an item with its kind's tile, title and subtitle and age;
// an email with its sender, subject and snippet; an action; a notice or an empty state.
class LauncherSearchRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Rows enter as the stagger has them; headers show at once.
    LauncherSearchRowDelegate(LauncherRowStagger* stagger, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a point of the list's viewport lies in the column's padding.
    bool inPadding(const QPoint& point) const;
    // The system's time zone, read once for each paint of the list: each reading looks at the
    // system's files again.
    const QTimeZone& zone() const;
    void paintItemOnce(QPainter& painter, const QRect& rect, const MacBrowseItem& item, MacSearchScope scope) const;
    // The loading line: a turning spinner beside its text, centred.
    void paintLoading(QPainter& painter, const QRect& rect, const QString& text) const;
    // A line as last drawn, by everything it shows, from its second drawing on (a null image until
    // then): shaping its texts again costs a showing more than the rest of the list.
    void paintOnce(QPainter& painter, const QRect& rect, const QString& shown,
                   const std::function<void(QPainter&, const QRect&)>& paint) const;

    LauncherRowStagger* stagger_;
    mutable QHash<QString, QImage> lineImages_;
    const QObject* viewport_ = nullptr;
    mutable std::optional<QTimeZone> zone_;
    mutable QTimer spin_;
    mutable bool loadingDrawn_ = false;
    int spinStep_ = 0;
};

} // namespace keldra
