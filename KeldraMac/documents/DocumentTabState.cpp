/*
 * Keeps the state of a tab's open document and of the chat beside it, and announces changes
 * through signals. When the tab moves to another item, keepItem stores the unsent chat input under
 * the document's id, resetItem clears the tab, and restoreItem puts back what was stored for the
 * document then shown. The order matters: keepItem needs the session to still name the old
 * document, and restoreItem needs it to name the new one. Text edits go through the shared
 * autosave controller, which can outlive the tab while saves are running.
 */
#include "documents/DocumentTabState.h"

#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "core/AssignChanged.h"
#include "documents/MacWriterAutosaveController.h"

#include <QCoreApplication>

namespace keldra {

namespace {

// Keeps the controller until its started saves have ended, then lets it go from the event loop,
// never inside the controller's own signal.
void keepAutosaveUntilSaved(const std::shared_ptr<MacWriterAutosaveController>& autosave)
{
    // Shared so that the lambda can disconnect itself. The lambda's own reference keeps the
    // controller alive, a cycle that lasts until that disconnect.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(autosave.get(), &MacWriterAutosaveController::queuedSaveCountChanged,
                                   autosave.get(), [keep = autosave, connection] {
                                       if (keep->queuedSaveCount() > 0)
                                           return;
                                       QObject::disconnect(*connection);
                                       // The empty call carries a reference into the event loop,
                                       // so the controller outlives the signal emission that is
                                       // still running here.
                                       QMetaObject::invokeMethod(QCoreApplication::instance(), [keep] {},
                                                                 Qt::QueuedConnection);
                                   });
}

} // namespace

DocumentTabState::DocumentTabState(const MacTabSession& session)
    : session_(session)
    , editorCommands_(session.lifecycle() == MacTabSession::Lifecycle::active)
    , autosave_(std::make_shared<MacWriterAutosaveController>())
    , chatVisibleSectionsCount_(ChatTabState::initialVisibleSections)
{
}

DocumentTabState::~DocumentTabState() = default;

// Emits on every call without comparing, so listeners may be told of an equal asset.
void DocumentTabState::setAsset(std::optional<AssetDetailResponse> asset)
{
    asset_ = std::move(asset);
    emit assetChanged();
}

void DocumentTabState::setIsLoading(bool loading)
{
    assignChanged(*this, isLoading_, loading, &DocumentTabState::isLoadingChanged);
}

void DocumentTabState::setError(std::optional<QString> error)
{
    assignChanged(*this, error_, std::move(error), &DocumentTabState::errorChanged);
}

void DocumentTabState::setIsEditing(bool editing)
{
    assignChanged(*this, isEditing_, editing, &DocumentTabState::isEditingChanged);
}

// Emits even for equal text. An editor that reports its changes back must compare first, as
// DocumentRowFollower::textDidChange does, or the two could call each other without end.
void DocumentTabState::setText(EditedText text)
{
    text_ = std::move(text);
    emit textChanged();
}

void DocumentTabState::setDetailCaughtUp(bool caughtUp)
{
    assignChanged(*this, detailCaughtUp_, caughtUp, &DocumentTabState::detailCaughtUpChanged);
}

void DocumentTabState::setChatWidth(double width)
{
    assignChanged(*this, chatWidth_, width, &DocumentTabState::chatWidthChanged);
}

void DocumentTabState::setChatComposeDraft(QString draft)
{
    assignChanged(*this, chatComposeDraft_, std::move(draft), &DocumentTabState::chatComposeDraftChanged);
}

void DocumentTabState::setChatVisibleSectionsCount(int count)
{
    assignChanged(*this, chatVisibleSectionsCount_, count, &DocumentTabState::chatVisibleSectionsCountChanged);
}

void DocumentTabState::setChatDidConfigure(bool configured)
{
    assignChanged(*this, chatDidConfigure_, configured, &DocumentTabState::chatDidConfigureChanged);
}

void DocumentTabState::setKeptChats(std::map<QString, KeptChat> chats)
{
    keptChats_ = std::move(chats);
    emit keptChatsChanged();
}

// Empty outside the write section, where keepItem and restoreItem therefore do nothing.
std::optional<QString> DocumentTabState::shownDocumentId() const
{
    return session_.section() == MacSection::write ? session_.itemId() : std::nullopt;
}

void DocumentTabState::resumeEditors()
{
    editorCommands_.setIsActive(true);
}

void DocumentTabState::stopEditors()
{
    editorCommands_.deactivate();
}

void DocumentTabState::saveNow()
{
    autosave_->saveNow();
}

void DocumentTabState::keepItem()
{
    const std::optional<QString> documentId = shownDocumentId();
    if (!documentId)
        return;
    KeptChat kept{chatComposeDraft_, {}, chatAttachmentsViewModel_.notes()};
    // Files still being read or uploaded could not be sent later.
    for (const auto& file : chatAttachmentsViewModel_.files()) {
        if (!file.isProcessing)
            kept.files.push_back(file);
    }
    auto chats = keptChats_;
    // With nothing left to keep, an entry stored earlier goes too, or restoreItem would bring back
    // input the user has since cleared.
    if (kept.text.isEmpty() && kept.files.empty() && kept.notes.empty())
        chats.erase(*documentId);
    else
        chats[*documentId] = std::move(kept);
    setKeptChats(std::move(chats));
}

void DocumentTabState::pauseObservation()
{
    chatViewModel_.stopHistoryObservation();
}

void DocumentTabState::stopActivity()
{
    // The answer stops here only: the server is not asked to stop it.
    chatViewModel_.stopStreaming(false);
    chatVoiceViewModel_.cancel();
}

// Leaves the kept chats alone, so restoreItem can still find them, and does not touch the
// autosave: text waiting there is not dropped.
void DocumentTabState::resetItem(MacSection)
{
    setAsset(std::nullopt);
    setIsLoading(true);
    setError(std::nullopt);
    setIsEditing(false);
    setText({});
    setDetailCaughtUp(false);

    chatViewModel_.resetConversation();
    chatAttachmentsViewModel_.clear();
    setChatComposeDraft({});
    setChatVisibleSectionsCount(ChatTabState::initialVisibleSections);
    setChatDidConfigure(false);
}

void DocumentTabState::restoreItem()
{
    const std::optional<QString> documentId = shownDocumentId();
    if (!documentId)
        return;
    auto chats = keptChats_;
    const auto found = chats.find(*documentId);
    if (found == chats.end())
        return;
    // Moved out before the erase, which invalidates the iterator. Taking the entry out means it is
    // restored once.
    const KeptChat kept = std::move(found->second);
    chats.erase(found);
    setKeptChats(std::move(chats));
    setChatComposeDraft(kept.text);
    chatAttachmentsViewModel_.setFiles(kept.files);
    chatAttachmentsViewModel_.setNotes(kept.notes);
}

TabWorkCanceller DocumentTabState::closeSaves()
{
    autosave_->saveNow();
    // With no save queued there is nothing to wait for, and no count change might come to release
    // a controller kept here.
    if (autosave_->queuedSaveCount() == 0)
        return {};
    keepAutosaveUntilSaved(autosave_);
    // A weak handle, so holding the canceller does not prolong the controller's life; once the
    // saves have ended and it is gone, calling this does nothing.
    return [handle = std::weak_ptr(autosave_)] {
        if (const auto autosave = handle.lock())
            autosave->cancelAll();
    };
}

// Unlike closeSaves, cancels without first saving what is waiting.
void DocumentTabState::dropSaves()
{
    autosave_->cancelAll();
}

} // namespace keldra
