#include "chat/views/MacSkeletonMessages.h"

#include "ui/SkeletonShape.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace keldra {

namespace {

// A placeholder message: bars of the widths, against the right edge for the user's.
QWidget* skeletonMessage(bool fromUser, std::initializer_list<std::optional<qreal>> widths, QWidget* parent)
{
    auto* message = new QWidget(parent);
    auto* lines = new QVBoxLayout(message);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (const std::optional<qreal>& width : widths)
        lines->addWidget(new SkeletonShape(width, 12, 4, message), 0, fromUser ? Qt::AlignRight : Qt::Alignment{});
    return message;
}

} // namespace

MacSkeletonMessages::MacSkeletonMessages(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chat-skeleton-messages"));
    setAccessibleName(tr("Loading messages"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(skeletonMessage(true, {220}, this));
    column->addWidget(skeletonMessage(false, {std::nullopt, std::nullopt, 260}, this));
    column->addWidget(skeletonMessage(true, {160}, this));
    column->addWidget(skeletonMessage(false, {std::nullopt, 300}, this));
}

} // namespace keldra
