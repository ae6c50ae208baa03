#include "ui/MacMultiSelectRowModifier.h"

#include "ui/Appearance.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

MacMultiSelectRowModifier::MacMultiSelectRowModifier(QWidget* content, QString itemId, Binding<QSet<QString>> selectedIds,
                                                     std::vector<Entry> allItems, std::optional<QString> currentId,
                                                     std::vector<WorkspaceItem> workspaces, Callbacks callbacks,
                                                     QWidget* parent)
    : QWidget(parent)
    , row_(std::move(itemId), std::move(selectedIds), std::move(allItems), std::move(currentId), std::move(workspaces),
           std::move(callbacks))
{
    auto* layout = new QVBoxLayout(this);
    const int padding = MacMultiSelectRow::padding;
    layout->setContentsMargins(padding, padding, padding, padding);
    if (content)
        layout->addWidget(content);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacMultiSelectRowModifier::setCurrentId(std::optional<QString> currentId)
{
    row_.setCurrentId(std::move(currentId));
    update();
}

void MacMultiSelectRowModifier::handleClick(Qt::KeyboardModifiers modifiers)
{
    row_.handleClick(modifiers);
    update();
}

void MacMultiSelectRowModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MacMultiSelectRow::paintCard(painter, QRectF(rect()), isHighlighted());
}

void MacMultiSelectRowModifier::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void MacMultiSelectRowModifier::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        handleClick(event->modifiers());
    event->accept();
}

void MacMultiSelectRowModifier::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    buildContextMenu(menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

} // namespace keldra
