#include "notebooks/views/DataTable.h"

#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int dataTableRowHeight = 24;
constexpr int dataTableHeaderHeight = 32;
constexpr int dataTableVisibleRows = 10;
constexpr qreal dataTableRadius = 8;

QPainterPath dataTableShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, dataTableRadius, dataTableRadius);
    return shape;
}

class DataTableModel final : public QAbstractTableModel {
public:
    DataTableModel(const DataTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(table_.rows().size());
    }

    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(table_.columns().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return DataTable::cellText(table_.rows()[index.row()], table_.columns()[index.column()]);
        if (role == Qt::FontRole)
            return Fonts::system(12);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Column names are shown as they are, never looked up as texts of the program.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return table_.columns()[section].id;
        return {};
    }

private:
    const DataTable& table_;
};

// The rounded outline drawn over the table; it lets every event through.
class DataTableOutline final : public QWidget {
public:
    explicit DataTableOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::tableBorder(), 1));
        painter.drawPath(dataTableShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

} // namespace

DataTable::DataTable(const ScientificDataset& dataset, int limit, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataTable"));
    columns_.reserve(dataset.columns.size());
    for (const QString& name : dataset.columns)
        columns_.push_back({name});
    const std::size_t shown = std::min(dataset.rows.size(), static_cast<std::size_t>(std::max(limit, 0)));
    rows_.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        rows_.push_back({static_cast<int>(i), dataset.rows[i]});

    table_ = new QTableView(this);
    table_->setModel(new DataTableModel(*this, table_));
    table_->setItemDelegate(new EqualDigitsDelegate(table_));
    table_->setFrameShape(QFrame::NoFrame);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setMinimumSectionSize(0);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(dataTableRowHeight);
    table_->horizontalHeader()->setFixedHeight(dataTableHeaderHeight);
    table_->horizontalHeader()->setHighlightSections(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    outline_ = new DataTableOutline(this);
    setFixedHeight(heightFor(static_cast<int>(rows_.size())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

DataTable::~DataTable()
{
    delete table_;
}

QString DataTable::cellText(const Row& row, const Column& column)
{
    const DataValue* value = row.values.find(column.id);
    return value ? value->labelText() : QString();
}

int DataTable::heightFor(int shownRows)
{
    return std::clamp(shownRows, 0, dataTableVisibleRows) * dataTableRowHeight + dataTableHeaderHeight;
}

void DataTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setMask(QRegion(dataTableShape(QRectF(rect())).toFillPolygon().toPolygon()));
    outline_->setGeometry(rect());
    outline_->raise();
}

} // namespace keldra
