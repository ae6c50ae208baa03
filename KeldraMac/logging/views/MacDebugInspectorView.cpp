#include "logging/views/MacDebugInspectorView.h"

#include "logging/views/MacDebugNetworkView.h"

#include <QVBoxLayout>

namespace keldra {

MacDebugInspectorView::MacDebugInspectorView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacDebugNetworkView(this));
}

} // namespace keldra
