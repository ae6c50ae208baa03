#include "app/MacTabSession.h"

#include <QCoreApplication>

#include <algorithm>

namespace keldra {

namespace {

// Keeps the controller until its started saves have ended, then lets it go from the event loop,
// never inside the controller's own signal.
void keepUntilSaved(const std::shared_ptr<MacWriterAutosaveController>& autosave)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(autosave.get(), &MacWriterAutosaveController::queuedSaveCountChanged,
                                   autosave.get(), [keep = autosave, connection] {
                                       if (keep->queuedSaveCount() > 0)
                                           return;
                                       QObject::disconnect(*connection);
                                       QMetaObject::invokeMethod(QCoreApplication::instance(), [keep] {},
                                                                 Qt::QueuedConnection);
                                   });
}

// Drops the model's work in flight.
void invalidate(ThreadDetailViewModel& model)
{
    model.invalidateLoads();
    model.cancelTimelineBuild();
}

} // namespace

MacTabSession::MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                             QObject* parent)
    : QObject(parent)
    , tabId_(std::move(tabId))
    , section_(section)
    , itemId_(std::move(itemId))
    , lifecycle_(isActive ? Lifecycle::active : Lifecycle::inactive)
    , documentEditorCommands_(isActive)
    , documentAutosave_(std::make_shared<MacWriterAutosaveController>())
    , memoryEditorCommands_(isActive)
{
}

void MacTabSession::setItemId(std::optional<QString> itemId)
{
    assign(itemId_, std::move(itemId), &MacTabSession::itemIdChanged);
}

void MacTabSession::setChatComposeDraft(QString draft)
{
    assign(chatComposeDraft_, std::move(draft), &MacTabSession::chatComposeDraftChanged);
}

void MacTabSession::setChatVisibleSectionsCount(int count)
{
    assign(chatVisibleSectionsCount_, count, &MacTabSession::chatVisibleSectionsCountChanged);
}

void MacTabSession::setChatDidConfigure(bool configured)
{
    assign(chatDidConfigure_, configured, &MacTabSession::chatDidConfigureChanged);
}

void MacTabSession::setChatDidSendInitialMessage(bool sent)
{
    assign(chatDidSendInitialMessage_, sent, &MacTabSession::chatDidSendInitialMessageChanged);
}

void MacTabSession::setDocumentIsLoading(bool loading)
{
    assign(documentIsLoading_, loading, &MacTabSession::documentIsLoadingChanged);
}

void MacTabSession::setDocumentError(std::optional<QString> error)
{
    assign(documentError_, std::move(error), &MacTabSession::documentErrorChanged);
}

void MacTabSession::setDocumentIsEditing(bool editing)
{
    assign(documentIsEditing_, editing, &MacTabSession::documentIsEditingChanged);
}

void MacTabSession::setDocumentDetailCaughtUp(bool caughtUp)
{
    assign(documentDetailCaughtUp_, caughtUp, &MacTabSession::documentDetailCaughtUpChanged);
}

void MacTabSession::setDocumentChatWidth(double width)
{
    assign(documentChatWidth_, width, &MacTabSession::documentChatWidthChanged);
}

void MacTabSession::setDocumentChatComposeDraft(QString draft)
{
    assign(documentChatComposeDraft_, std::move(draft), &MacTabSession::documentChatComposeDraftChanged);
}

void MacTabSession::setDocumentChatVisibleSectionsCount(int count)
{
    assign(documentChatVisibleSectionsCount_, count, &MacTabSession::documentChatVisibleSectionsCountChanged);
}

void MacTabSession::setDocumentChatDidConfigure(bool configured)
{
    assign(documentChatDidConfigure_, configured, &MacTabSession::documentChatDidConfigureChanged);
}

void MacTabSession::setMemoryChatDidConfigure(bool configured)
{
    assign(memoryChatDidConfigure_, configured, &MacTabSession::memoryChatDidConfigureChanged);
}

void MacTabSession::setMemorySelectedTab(MacMemoryTab tab)
{
    assign(memorySelectedTab_, tab, &MacTabSession::memorySelectedTabChanged);
}

void MacTabSession::setMemoryLocalNotesText(QString text)
{
    assign(memoryLocalNotesText_, std::move(text), &MacTabSession::memoryLocalNotesTextChanged);
}

void MacTabSession::setMemoryAIInputText(QString text)
{
    assign(memoryAIInputText_, std::move(text), &MacTabSession::memoryAIInputTextChanged);
}

void MacTabSession::setMemoryAskAIContentHeight(double height)
{
    assign(memoryAskAIContentHeight_, height, &MacTabSession::memoryAskAIContentHeightChanged);
}

void MacTabSession::setHomeThreadScope(MacThreadScope scope)
{
    assign(homeThreadScope_, scope, &MacTabSession::homeThreadScopeChanged);
}

void MacTabSession::setWorkScope(WorkScope scope)
{
    assign(workScope_, scope, &MacTabSession::workScopeChanged);
}

void MacTabSession::setMemoryCategory(MemoryCategory category)
{
    assign(memoryCategory_, category, &MacTabSession::memoryCategoryChanged);
}

void MacTabSession::setPlanOpenSteps(std::map<QString, QStringList> steps)
{
    assign(planOpenSteps_, std::move(steps), &MacTabSession::planOpenStepsChanged);
}

void MacTabSession::setLifecycle(Lifecycle lifecycle)
{
    assign(lifecycle_, lifecycle, &MacTabSession::lifecycleChanged);
}

void MacTabSession::setDocumentAsset(std::optional<AssetDetailResponse> asset)
{
    documentAsset_ = std::move(asset);
    emit documentAssetChanged();
}

void MacTabSession::setDocumentText(EditedText text)
{
    documentText_ = std::move(text);
    emit documentTextChanged();
}

void MacTabSession::setMemoryViewModel(std::shared_ptr<MemoryDetailViewModel> model)
{
    memoryViewModel_ = std::move(model);
    emit memoryViewModelChanged();
}

void MacTabSession::setKeptChats(std::map<QString, KeptChat> chats)
{
    keptChats_ = std::move(chats);
    emit keptChatsChanged();
}

void MacTabSession::setThreadViewModels(QList<std::shared_ptr<ThreadDetailViewModel>> models)
{
    threadViewModels_ = std::move(models);
    emit threadViewModelsChanged();
}

void MacTabSession::activate()
{
    if (lifecycle_ == Lifecycle::disposed)
        return;
    setLifecycle(Lifecycle::active);
    documentEditorCommands_.setIsActive(true);
    memoryEditorCommands_.setIsActive(true);
}

void MacTabSession::deactivate()
{
    if (lifecycle_ != Lifecycle::active)
        return;
    setLifecycle(Lifecycle::inactive);
    deactivateEditors();
    documentAutosave_->saveNow();
    pauseObservation();
}

void MacTabSession::retarget(MacSection section, std::optional<QString> itemId)
{
    if (lifecycle_ == Lifecycle::disposed || (section == section_ && itemId == itemId_))
        return;
    deactivateEditors();
    documentAutosave_->saveNow();
    keepDocumentChat();
    pauseObservation();
    stopActivity();
    resetItemState();
    // Moving between threads keeps the models for going back.
    if (section != MacSection::read)
        releaseThreadViewModels();
    assign(section_, section, &MacTabSession::sectionChanged);
    setItemId(std::move(itemId));
    restoreDocumentChat();
    ++generation_;
    emit generationChanged();
    if (lifecycle_ == Lifecycle::active) {
        documentEditorCommands_.setIsActive(true);
        memoryEditorCommands_.setIsActive(true);
    }
}

void MacTabSession::closeAndFlush()
{
    if (lifecycle_ != Lifecycle::disposed)
        end(false);
}

void MacTabSession::dispose()
{
    if (lifecycle_ != Lifecycle::disposed)
        end(true);
}

void MacTabSession::end(bool dropSaves)
{
    deactivateEditors();
    if (dropSaves) {
        documentAutosave_->cancelAll();
    } else {
        documentAutosave_->saveNow();
        if (documentAutosave_->queuedSaveCount() > 0)
            keepUntilSaved(documentAutosave_);
    }
    pauseObservation();
    stopActivity();
    releaseThreadViewModels();
    setLifecycle(Lifecycle::disposed);
}

void MacTabSession::deactivateEditors()
{
    documentEditorCommands_.deactivate();
    memoryEditorCommands_.deactivate();
}

void MacTabSession::pauseObservation()
{
    taskDetailViewModel_.cancelObservation();
    if (memoryViewModel_)
        memoryViewModel_->deactivate();
    chatViewModel_.stopObserving();
    documentChatViewModel_.stopObserving();
    memoryChatViewModel_.stopObserving();
}

void MacTabSession::stopActivity()
{
    // Answers stop here only: the server is not asked to stop them.
    chatViewModel_.stopStreaming(false);
    documentChatViewModel_.stopStreaming(false);
    memoryChatViewModel_.stopStreaming(false);
    if (memoryViewModel_) {
        memoryViewModel_->cancelSummarize();
        memoryViewModel_->cancelRetranscribe();
    }
    memoryAudioPlayer_.reset();
    chatVoiceViewModel_.cancel();
    documentChatVoiceViewModel_.cancel();
}

void MacTabSession::resetItemState()
{
    chatViewModel_.reset();
    chatAttachmentsViewModel_.clear();
    setChatComposeDraft({});
    setChatVisibleSectionsCount(initialVisibleSections);
    setChatDidConfigure(false);
    setChatDidSendInitialMessage(false);

    setDocumentAsset(std::nullopt);
    setDocumentIsLoading(true);
    setDocumentError(std::nullopt);
    setDocumentIsEditing(false);
    setDocumentText({});
    setDocumentDetailCaughtUp(false);

    documentChatViewModel_.reset();
    documentChatAttachmentsViewModel_.clear();
    setDocumentChatComposeDraft({});
    setDocumentChatVisibleSectionsCount(initialVisibleSections);
    setDocumentChatDidConfigure(false);

    setMemoryViewModel(nullptr);
    memoryAudioPlayer_.reset();
    memoryChatViewModel_.reset();
    setMemoryChatDidConfigure(false);
    setMemorySelectedTab(MacMemoryTab::summary);
    setMemoryLocalNotesText({});
    setMemoryAIInputText({});
    setMemoryAskAIContentHeight(44);

    taskFlowRouter_.reset();
}

void MacTabSession::keepDocumentChat()
{
    if (!showsDocument())
        return;
    KeptChat kept{documentChatComposeDraft_, {}, documentChatAttachmentsViewModel_.notes()};
    // Files still being read or uploaded could not be sent later.
    for (const auto& file : documentChatAttachmentsViewModel_.files()) {
        if (!file.isProcessing)
            kept.files.push_back(file);
    }
    auto chats = keptChats_;
    if (kept.text.isEmpty() && kept.files.empty() && kept.notes.empty())
        chats.erase(*itemId_);
    else
        chats[*itemId_] = std::move(kept);
    setKeptChats(std::move(chats));
}

void MacTabSession::restoreDocumentChat()
{
    if (!showsDocument())
        return;
    auto chats = keptChats_;
    const auto found = chats.find(*itemId_);
    if (found == chats.end())
        return;
    const KeptChat kept = std::move(found->second);
    chats.erase(found);
    setKeptChats(std::move(chats));
    setDocumentChatComposeDraft(kept.text);
    documentChatAttachmentsViewModel_.setFiles(kept.files);
    documentChatAttachmentsViewModel_.setNotes(kept.notes);
}

std::shared_ptr<ThreadDetailViewModel> MacTabSession::threadViewModel(const QString& threadId) const
{
    const auto found = std::find_if(threadViewModels_.rbegin(), threadViewModels_.rend(),
                                    [&](const auto& model) { return model->threadId() == threadId; });
    return found == threadViewModels_.rend() ? nullptr : *found;
}

void MacTabSession::keepThreadViewModel(std::shared_ptr<ThreadDetailViewModel> model)
{
    auto models = threadViewModels_;
    models.removeIf([&](const auto& kept) { return kept == model || kept->threadId() == model->threadId(); });
    models.append(std::move(model));
    while (models.size() > maxThreadViewModels)
        invalidate(*models.takeFirst());
    setThreadViewModels(std::move(models));
}

void MacTabSession::releaseThreadViewModels()
{
    for (const auto& model : threadViewModels_)
        invalidate(*model);
    setThreadViewModels({});
}

} // namespace keldra
