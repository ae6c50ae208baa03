#include "threads/views/MacThreadDetailView.h"

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacThreadDetailView::MacThreadDetailView(Defaults& defaults, QString threadId, QString tabId,
                                         std::shared_ptr<MacTabSession> session, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , threadId_(std::move(threadId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
{
    MacScreenPlaceholder::centredText(*this, tr("Thread"));
}

bool MacThreadDetailView::sidebarOpen() const
{
    return mac_window_defaults::threadSidebarOpen.read(defaults_);
}

void MacThreadDetailView::setSidebarOpen(bool open)
{
    mac_window_defaults::threadSidebarOpen.write(defaults_, open);
}

} // namespace keldra
