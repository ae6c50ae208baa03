#include "documents/views/MacDocumentDetailView.h"

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "documents/DocumentTabState.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "ui/MacScreenPlaceholder.h"

#include <QVBoxLayout>

namespace keldra {

namespace {

// The session's document router, sharing the session's ownership so the toolbar's commands can
// outlive the screen; without a session, a router that is off and drops every command.
std::shared_ptr<MacEditorCommandRouter> documentRouter(const std::shared_ptr<MacTabSession>& session)
{
    if (!session)
        return std::make_shared<MacEditorCommandRouter>();
    return {session, &session->state<DocumentTabState>().editorCommands()};
}

} // namespace

MacDocumentDetailView::MacDocumentDetailView(Defaults& defaults, QString assetId, QString tabId,
                                             std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , assetId_(std::move(assetId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , isActive_(isActive)
{
    const std::shared_ptr<MacEditorCommandRouter> router = documentRouter(session_);
    toolbar_ = new MacMarkdownToolbar([router](MarkdownFormat format) { router->apply(format); }, false,
                                      MacMarkdownToolbar::History::read(router), this);
    MacScreenPlaceholder::centredText(*this, tr("Document"))->insertWidget(0, toolbar_);
}

bool MacDocumentDetailView::chatPaneOpen() const
{
    return mac_window_defaults::docChatOpen.read(defaults_);
}

void MacDocumentDetailView::setChatPaneOpen(bool open)
{
    mac_window_defaults::docChatOpen.write(defaults_, open);
}

double MacDocumentDetailView::savedChatWidth() const
{
    return mac_window_defaults::docChatWidth.read(defaults_);
}

void MacDocumentDetailView::setSavedChatWidth(double width)
{
    mac_window_defaults::docChatWidth.write(defaults_, width);
}

bool MacDocumentDetailView::blockPreviewAllTypes() const
{
    return mac_window_defaults::blockPreviewAllTypes.read(defaults_);
}

void MacDocumentDetailView::setBlockPreviewAllTypes(bool all)
{
    mac_window_defaults::blockPreviewAllTypes.write(defaults_, all);
}

} // namespace keldra
