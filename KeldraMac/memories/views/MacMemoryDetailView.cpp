#include "memories/views/MacMemoryDetailView.h"

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacMemoryDetailView::MacMemoryDetailView(Defaults& defaults, QString memoryId, QString tabId,
                                         std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , memoryId_(std::move(memoryId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , isActive_(isActive)
{
    MacScreenPlaceholder::centredText(*this, tr("Memory"));
}

QString MacMemoryDetailView::selectedChatModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

void MacMemoryDetailView::setSelectedChatModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(defaults_, modelId);
}

bool MacMemoryDetailView::sidebarOpen() const
{
    return mac_window_defaults::memorySidebarOpen.read(defaults_);
}

void MacMemoryDetailView::setSidebarOpen(bool open)
{
    mac_window_defaults::memorySidebarOpen.write(defaults_, open);
}

bool MacMemoryDetailView::isAskAIMinimized() const
{
    return mac_window_defaults::chatBarMinimized.read(defaults_);
}

void MacMemoryDetailView::setIsAskAIMinimized(bool minimized)
{
    mac_window_defaults::chatBarMinimized.write(defaults_, minimized);
}

} // namespace keldra
