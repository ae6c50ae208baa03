#include "work/views/MacWorkCard.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

QString workCardDetail(const WorkRow& row)
{
    const std::size_t documents = row.assets().size();
    if (row.taskId)
        return documents == 1 ? QStringLiteral("Task · 1 document") : QStringLiteral("Task · %1 documents").arg(documents);
    return QStringLiteral("Document");
}

} // namespace

MacWorkCard::MacWorkCard(WorkListItem item, bool isSelected, bool isExpanded, std::function<void()> onToggle,
                         Open onOpen, Menu menu, QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , isSelected_(isSelected)
    , isExpanded_(isExpanded)
    , onToggle_(std::move(onToggle))
    , onOpen_(std::move(onOpen))
    , menu_(std::move(menu))
    , title_(Labels::plainText(QStringLiteral("work-card-title"), Fonts::system(14, QFont::DemiBold), this))
    , detail_(Labels::plainText(QStringLiteral("work-card-detail"), Fonts::system(12), this))
{
    setObjectName(QStringLiteral("work-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title(item_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    title_->setText(title(item_));
    title_->setWordWrap(true);
    detail_->setText(workCardDetail(item_.row));
    detail_->setVisible(isExpanded_);
    column->addWidget(title_);
    column->addWidget(detail_);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkCard::applyColors);
    applyColors();
}

QString MacWorkCard::title(const WorkListItem& item)
{
    const WorkRow& row = item.row;
    if (row.taskId)
        return row.planTitle();
    return row.root.title.isEmpty() ? QStringLiteral("Untitled") : row.root.title;
}

void MacWorkCard::applyColors()
{
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*detail_, Palette::mutedInk());
    update();
}

void MacWorkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, isSelected_ ? Palette::selectedSurface() : Palette::cardBackground());
    painter.setPen(QPen(hasFocus() ? Palette::accent() : Palette::cardBorder(), 1));
    painter.drawPath(shape);
}

void MacWorkCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_)
        onOpen_(WorkTarget{item_, std::nullopt});
    QWidget::mouseReleaseEvent(event);
}

void MacWorkCard::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onOpen_) {
        onOpen_(WorkTarget{item_, std::nullopt});
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacWorkCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!menu_)
        return;
    QMenu menu(this);
    menu_(menu, WorkTarget{item_, std::nullopt});
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void MacWorkMenuItems::fill(QMenu& menu, const WorkTarget& target, MacWorkMenuState& state, const MacWorkCard::Open& open)
{
    Q_UNUSED(state);
    QAction* action = menu.addAction(QStringLiteral("Open"));
    action->setObjectName(QStringLiteral("work-menu-open"));
    QObject::connect(action, &QAction::triggered, &menu, [open, target] {
        if (open)
            open(target);
    });
}

} // namespace keldra
