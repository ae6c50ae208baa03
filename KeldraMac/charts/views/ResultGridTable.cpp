/*
 * Paints a result grid's cells and header by hand and turns clicks and keys into signals, keeping
 * no selection of its own. The delegate asks the model for text, colours and the numeric flag by
 * role; the header asks it for names and type words and itself stores just the sorted section and
 * direction. Column widths are fixed and set again after a model reset. The copy and select-all
 * keys are claimed in event() and acted on in keyPressEvent(), so both must test the same keys.
 */
#include "charts/views/ResultGridTable.h"

#include "charts/views/ResultGridTableModel.h"
#include "ui/Fonts.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace keldra {

namespace {

constexpr int gridCellPadding = 8;
constexpr int gridHeaderHeight = 28;
constexpr int gridRowHeight = 24;

// QRect's right edge is the last pixel inside it, so the line stays within its own cell: a cell
// 150 wide starting at 0 gets its line at 149.
void paintGridDivider(QPainter& painter, const QRect& rect)
{
    painter.setPen(Palette::separator());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

// One data cell: its background, its text padded and cut at the tail, and a divider at its end.
class ResultGridCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // A row with neither selection nor stripe gives an invalid variant, which converts to no
        // colour, so nothing is filled and the view's base shows.
        if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QColor>())
            painter->fillRect(option.rect, background.value<QColor>());
        const bool numeric = index.data(ResultGridTableModel::numericRole).toBool();
        const QFont font = numeric ? monospacedFont(12) : Fonts::system(12);
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QRect textRect = option.rect.adjusted(gridCellPadding, 0, -gridCellPadding, 0);
        // Measured with the font it is drawn in, or the cut would miss the edge. A cell 150 wide
        // leaves 134 for text after 8 of padding on each side.
        const QString text = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), text);
        paintGridDivider(*painter, option.rect);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), gridRowHeight};
    }
};

} // namespace

// The header row: each column's name, its type word and, on the sorted column, a chevron.
class ResultGridHeader final : public QHeaderView {
public:
    explicit ResultGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // Without this the header emits no sectionClicked, and the table's headerClicked with it.
        setSectionsClickable(true);
        setHighlightSections(false);
        setFixedHeight(gridHeaderHeight);
    }

    void setSort(std::optional<int> section, bool ascending)
    {
        sortedSection_ = section;
        ascending_ = ascending;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Covers the stretch after the last column, which paintSection() doesn't reach. The
        // painter is a temporary, gone before the base class opens its own, since a widget allows
        // one active painter at a time.
        QPainter(viewport()).fillRect(viewport()->rect(), Palette::mutedSurface());
        QHeaderView::paintEvent(event);
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, Palette::mutedSurface());
        const QRect content = rect.adjusted(gridCellPadding, 0, -gridCellPadding, 0);
        int right = content.right();
        // An empty sortedSection_ equals no index, so an unsorted table draws no chevron.
        if (sortedSection_ == logicalIndex) {
            const QPixmap chevron = Symbols::pixmap(ascending_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                                    9, Palette::label(), devicePixelRatioF());
            const QSizeF size = chevron.deviceIndependentSize();
            painter->drawPixmap(QPointF(right - size.width() + 1, rect.center().y() - size.height() / 2 + 1), chevron);
            // Name and type must end 4 before the chevron. In a section 150 wide at 0 the content
            // runs from 8 to 141; a chevron 9 wide takes 133 to 141, right becomes 128 and 120 is
            // left for the name.
            right -= static_cast<int>(size.width()) + 4;
        }
        const QString name = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        const QString type = model()->headerData(logicalIndex, Qt::Horizontal, ResultGridTableModel::typeRole).toString();
        const QFont nameFont = Fonts::system(12, QFont::DemiBold);
        const QFont typeFont = Fonts::system(10);
        // A section narrower than its padding and chevron would give a negative width.
        const int room = std::max(0, right - content.left());
        const QString shownName = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, room);
        painter->setFont(nameFont);
        painter->setPen(Palette::label());
        painter->drawText(QRect(content.left(), rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shownName);
        const int typeLeft = content.left() + QFontMetrics(nameFont).horizontalAdvance(shownName) + 4;
        // The type word gets what the name leaves over. With right at 128, a name 60 wide puts it
        // at 72, while a name of 116 or more leaves no place and the type is dropped.
        if (typeLeft < right) {
            painter->setFont(typeFont);
            painter->setPen(Palette::tertiaryLabel());
            painter->drawText(QRect(typeLeft, rect.top(), right - typeLeft, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(typeFont).elidedText(type, Qt::ElideRight, right - typeLeft));
        }
        paintGridDivider(*painter, rect);
        painter->restore();
    }

private:
    std::optional<int> sortedSection_;
    bool ascending_ = true;
};

ResultGridTable::ResultGridTable(qreal columnWidth, QWidget* parent)
    : QTableView(parent), columnWidth_(columnWidth), header_(new ResultGridHeader(this))
{
    setObjectName(QStringLiteral("resultGridTable"));
    setHorizontalHeader(header_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(gridRowHeight);
    // Fixed sections can't be dragged, so columns keep the width given to the constructor.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(static_cast<int>(columnWidth_));
    horizontalHeader()->setStretchLastSection(false);
    setItemDelegate(new ResultGridCellDelegate(this));
    setShowGrid(false);
    // Qt's own selection is off because the grid holds the selected rows and the model shows them
    // as backgrounds.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(header_, &QHeaderView::sectionClicked, this, &ResultGridTable::headerClicked);
}

void ResultGridTable::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    applyColumnWidths();
    // Connected after the base class has made its own connections. Slots run in the order of
    // connection, so the view has dealt with the reset before the widths are set.
    connect(model, &QAbstractItemModel::modelReset, this, &ResultGridTable::applyColumnWidths);
}

void ResultGridTable::applyColumnWidths()
{
    if (!model())
        return;
    for (int section = 0; section < model()->columnCount(); ++section)
        setColumnWidth(section, static_cast<int>(columnWidth_));
}

// The sort names a column, but the header works with section numbers. The first column of that
// name is taken; no sort, or a name not found, leaves the section empty and removes the chevron.
void ResultGridTable::setSort(const std::optional<ResultGridModel::Sort>& sort,
                              const std::vector<ResultGridModel::Column>& columns)
{
    std::optional<int> section;
    if (sort)
        for (std::size_t i = 0; i < columns.size() && !section; ++i)
            if (columns[i].name == sort->column)
                section = static_cast<int>(i);
    header_->setSort(section, !sort || sort->direction == ResultGridModel::Direction::ascending);
}

// The base class is not called, so its own press handling, such as starting a drag selection,
// doesn't run. A press below the last row or with another button takes focus but reports no row.
// The row sent is a position among the shown rows.
void ResultGridTable::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit rowClicked(index.row(), event->modifiers());
}

void ResultGridTable::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        emit copyRequested();
    else if (event->matches(QKeySequence::SelectAll))
        emit selectAllRequested();
    else
        QTableView::keyPressEvent(event);
}

bool ResultGridTable::event(QEvent* event)
{
    // The table's own copy and select-all keys win over any window shortcut on the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        // A ShortcutOverride event is a QKeyEvent, which makes the cast valid. Accepting it tells
        // Qt to send the key on as a normal press, which then reaches keyPressEvent().
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

} // namespace keldra
