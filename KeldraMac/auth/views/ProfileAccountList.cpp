/*
 * Stacks the account rows in one column and paints the rounded background, the dividers and the
 * border behind them; setRows keeps the layout and rows_ in step, and paintEvent takes the divider
 * positions from the rows' geometry.
 */
#include "auth/views/ProfileAccountList.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal radius = 12;
constexpr int dividerIndent = 64;

} // namespace

ProfileAccountList::ProfileAccountList(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settings-accounts-list"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ProfileAccountList::setRows(const std::vector<QWidget*>& rows)
{
    // The old rows leave the layout first, so a row found in both lists is added again at its new
    // place. Leaving the layout does not hide a row.
    for (QWidget* row : rows_)
        layout_->removeWidget(row);
    rows_ = rows;
    for (QWidget* row : rows_)
        layout_->addWidget(row);
    update();
}

void ProfileAccountList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, Palette::windowBackground());
    painter.setPen(QPen(Palette::separator(), 1));
    for (std::size_t index = 1; index < rows_.size(); ++index) {
        // Half a pixel centres the line on one pixel row: a row whose top is 60 gets its divider
        // at 60.5.
        const qreal y = rows_[index]->geometry().top() + 0.5;
        painter.drawLine(QPointF(dividerIndent, y), QPointF(width(), y));
    }
    painter.setPen(QPen(Palette::listBorder(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
