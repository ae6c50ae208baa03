#include "memories/views/MacMemoriesEmptyView.h"

#include "app/MacWindowDefaults.h"
#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacMemoriesEmptyView::MacMemoriesEmptyView(Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
{
    MacScreenPlaceholder::centredText(*this, tr("Memories"));
}

QString MacMemoriesEmptyView::selectedModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

void MacMemoriesEmptyView::setSelectedModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(defaults_, modelId);
}

} // namespace keldra
