#include "chat/views/MacChatView.h"

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacChatView::MacChatView(Defaults& defaults, Arguments arguments, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , arguments_(std::move(arguments))
{
    MacScreenPlaceholder::centredText(*this, tr("Chat"));
}

QString MacChatView::selectedModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

void MacChatView::setSelectedModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(defaults_, modelId);
}

} // namespace keldra
