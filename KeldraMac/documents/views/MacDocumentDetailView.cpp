#include "documents/views/MacDocumentDetailView.h"

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "documents/DocumentTabState.h"
#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Detached.h"
#include "documents/AssetKindDefinition.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "email/EmailAwait.h"
#include "email/views/MacEmailHeadersView.h"
#include "ui/MacScreenPlaceholder.h"

#include <QPushButton>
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
                                             std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent,
                                             std::shared_ptr<APIClient> client)
    : QWidget(parent)
    , defaults_(defaults)
    , assetId_(std::move(assetId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , isActive_(isActive)
    , client_(std::move(client))
{
    const std::shared_ptr<MacEditorCommandRouter> router = documentRouter(session_);
    toolbar_ = new MacMarkdownToolbar([router](MarkdownFormat format) { router->apply(format); }, false,
                                      MacMarkdownToolbar::History::read(router), this);
    MacScreenPlaceholder::centredText(*this, tr("Document"))->insertWidget(0, toolbar_);
    if (client_)
        detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(load()); },
               QStringLiteral("DocumentDetail"));
}

QCoro::Task<void> MacDocumentDetailView::load()
{
    const DocumentEndpoints documents(*client_);
    const Bound bound(this);
    std::optional<AssetDetailResponse> asset;
    std::exception_ptr failure;
    auto reading = keepingFailure(awaitInto(documents.asset(assetId_), asset), failure);
    co_await bound(std::move(reading));
    if (!failure)
        showAsset(*asset);
}

void MacDocumentDetailView::showAsset(const AssetDetailResponse& asset)
{
    if (session_)
        session_->state<DocumentTabState>().setAsset(asset);
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(asset.assetType);
    if (!kind || kind->family != AssetKindDefinition::Family::email)
        return;
    std::optional<AssetEmailHeaders> headers = asset.data ? asset.data->emailHeaders : std::nullopt;
    if (emailHeaders_) {
        emailHeaders_->setHeaders(std::move(headers));
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    editToggle_ = new QPushButton(this);
    editToggle_->setObjectName(QStringLiteral("document-edit-toggle"));
    editToggle_->setFlat(true);
    connect(editToggle_, &QPushButton::clicked, this, [this] { setEditing(!isEditing()); });
    editToggle_->setContentsMargins(0, 0, 16, 0);
    layout->insertWidget(1, editToggle_, 0, Qt::AlignRight);
    auto* headersArea = new QWidget(this);
    auto* headersLayout = new QVBoxLayout(headersArea);
    headersLayout->setContentsMargins(16, 4, 16, 8);
    emailHeaders_ = new MacEmailHeadersView(std::move(headers), isEditing(),
                                            [this](EmailHeaderEdits edits) { return saveHeaders(std::move(edits)); },
                                            headersArea);
    headersLayout->addWidget(emailHeaders_);
    layout->insertWidget(2, headersArea);
    editToggle_->setText(isEditing() ? tr("View") : tr("Edit"));
    if (session_)
        connect(&session_->state<DocumentTabState>(), &DocumentTabState::isEditingChanged, this, [this] {
            emailHeaders_->setEditable(isEditing());
            editToggle_->setText(isEditing() ? tr("View") : tr("Edit"));
        });
}

bool MacDocumentDetailView::isEditing() const
{
    return session_ ? session_->state<DocumentTabState>().isEditing() : editing_;
}

void MacDocumentDetailView::setEditing(bool editing)
{
    if (session_) {
        session_->state<DocumentTabState>().setIsEditing(editing);
        return;
    }
    editing_ = editing;
    if (emailHeaders_)
        emailHeaders_->setEditable(editing);
    if (editToggle_)
        editToggle_->setText(editing ? tr("View") : tr("Edit"));
}

QCoro::Task<bool> MacDocumentDetailView::saveHeaders(EmailHeaderEdits edits)
{
    // The client outlives the screen: a save started here finishes after the screen has gone.
    const std::shared_ptr<APIClient> client = client_;
    QString id = assetId_;
    if (!client)
        co_return false;
    const DocumentEndpoints documents(*client);
    try {
        co_await documents.setAssetEmailHeaders(std::move(id), std::move(edits));
        co_return true;
    } catch (...) {
        co_return false;
    }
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
