#include "logging/views/MacDebugInspectorView.h"

#include "logging/views/MacDebugNetworkView.h"

#include <QVBoxLayout>

namespace keldra {

MacDebugInspectorView::MacDebugInspectorView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacDebugNetworkView(env, this));
}

} // namespace keldra
