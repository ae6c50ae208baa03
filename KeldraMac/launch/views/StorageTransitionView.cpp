#include "launch/views/StorageTransitionView.h"

#include "ui/Palette.h"

#include <QPainter>

namespace keldra {

StorageTransitionView::StorageTransitionView(DirectLaunch&, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storage-transition"));
}

void StorageTransitionView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::loginGreen());
}

} // namespace keldra
