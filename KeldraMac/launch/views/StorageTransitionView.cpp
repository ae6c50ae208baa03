#include "launch/views/StorageTransitionView.h"

#include "ui/Palette.h"
#include "ui/WindowDragArea.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

StorageTransitionView::StorageTransitionView(DirectLaunch&, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storage-transition"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WindowDragArea(this));
}

void StorageTransitionView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::loginGreen());
}

} // namespace keldra
