#pragma once

#include "api/models/AssetDetailResponse.h"
#include "app/MacSection.h"
#include "chat/ChatViewModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "documents/EditedText.h"
#include "documents/MacEditorCommandRouter.h"
#include "documents/MacWriterAutosaveController.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "memories/MacMemoryTab.h"
#include "memories/MemoryCategory.h"
#include "memories/MemoryDetailViewModel.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "tasks/TaskFlowRouter.h"
#include "tasks/TasksViewModel.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadDetailViewModel.h"
#include "work/WorkScope.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace keldra {

// The state of one tab that outlives switching to another tab: its chat, its open document with the
// document's chat and autosave, its open memory, its task flow and its kept thread models. The
// screens of the tab read and write their lasting state here, and the session decides in one place
// what is saved, stopped and reset when the tab is hidden, pointed elsewhere or closed.
// Main thread only. Setters notify only when the value changes, except where noted.
class MacTabSession : public QObject {
    Q_OBJECT

public:
    enum class Lifecycle { inactive, active, disposed };

    // A document chat's unsent input, kept while the tab shows something else.
    struct KeptChat {
        QString text;
        std::vector<MacComposeAttachmentsViewModel::FileAttachment> files;
        std::vector<MacComposeAttachmentsViewModel::NoteReference> notes;

        bool operator==(const KeptChat&) const = default;
    };

    static constexpr int initialVisibleSections = 80;
    static constexpr qsizetype maxThreadViewModels = 12;

    MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                  QObject* parent = nullptr);

    const QString& tabId() const { return tabId_; }
    MacSection section() const { return section_; }
    const std::optional<QString>& itemId() const { return itemId_; }
    // For the same section's item changing under the tab: nothing is saved or reset.
    void setItemId(std::optional<QString> itemId);
    Lifecycle lifecycle() const { return lifecycle_; }
    // How many retargets took effect.
    int generation() const { return generation_; }

    // The tab's own chat.
    ChatViewModel& chatViewModel() { return chatViewModel_; }
    MacComposeAttachmentsViewModel& chatAttachmentsViewModel() { return chatAttachmentsViewModel_; }
    ChatVoiceInputViewModel& chatVoiceViewModel() { return chatVoiceViewModel_; }
    const QString& chatComposeDraft() const { return chatComposeDraft_; }
    void setChatComposeDraft(QString draft);
    int chatVisibleSectionsCount() const { return chatVisibleSectionsCount_; }
    void setChatVisibleSectionsCount(int count);
    bool chatDidConfigure() const { return chatDidConfigure_; }
    void setChatDidConfigure(bool configured);
    bool chatDidSendInitialMessage() const { return chatDidSendInitialMessage_; }
    void setChatDidSendInitialMessage(bool sent);

    // The open document.
    MacEditorCommandRouter& documentEditorCommands() { return documentEditorCommands_; }
    MacWriterAutosaveController& documentAutosave() { return *documentAutosave_; }
    // The same controller, for holders that must not keep it alive.
    std::weak_ptr<MacWriterAutosaveController> documentAutosaveHandle() const { return documentAutosave_; }
    const std::optional<AssetDetailResponse>& documentAsset() const { return documentAsset_; }
    // Notifies on every write.
    void setDocumentAsset(std::optional<AssetDetailResponse> asset);
    bool documentIsLoading() const { return documentIsLoading_; }
    void setDocumentIsLoading(bool loading);
    const std::optional<QString>& documentError() const { return documentError_; }
    void setDocumentError(std::optional<QString> error);
    bool documentIsEditing() const { return documentIsEditing_; }
    void setDocumentIsEditing(bool editing);
    const EditedText& documentText() const { return documentText_; }
    // Notifies on every write.
    void setDocumentText(EditedText text);
    bool documentDetailCaughtUp() const { return documentDetailCaughtUp_; }
    void setDocumentDetailCaughtUp(bool caughtUp);
    // Points.
    double documentChatWidth() const { return documentChatWidth_; }
    void setDocumentChatWidth(double width);

    // The chat beside the document.
    ChatViewModel& documentChatViewModel() { return documentChatViewModel_; }
    MacComposeAttachmentsViewModel& documentChatAttachmentsViewModel() { return documentChatAttachmentsViewModel_; }
    ChatVoiceInputViewModel& documentChatVoiceViewModel() { return documentChatVoiceViewModel_; }
    const QString& documentChatComposeDraft() const { return documentChatComposeDraft_; }
    void setDocumentChatComposeDraft(QString draft);
    int documentChatVisibleSectionsCount() const { return documentChatVisibleSectionsCount_; }
    void setDocumentChatVisibleSectionsCount(int count);
    bool documentChatDidConfigure() const { return documentChatDidConfigure_; }
    void setDocumentChatDidConfigure(bool configured);

    // The open memory.
    MacEditorCommandRouter& memoryEditorCommands() { return memoryEditorCommands_; }
    const std::shared_ptr<MemoryDetailViewModel>& memoryViewModel() const { return memoryViewModel_; }
    // Notifies on every write.
    void setMemoryViewModel(std::shared_ptr<MemoryDetailViewModel> model);
    MacMemoryAudioPlayer& memoryAudioPlayer() { return memoryAudioPlayer_; }
    ChatViewModel& memoryChatViewModel() { return memoryChatViewModel_; }
    bool memoryChatDidConfigure() const { return memoryChatDidConfigure_; }
    void setMemoryChatDidConfigure(bool configured);
    MacMemoryTab memorySelectedTab() const { return memorySelectedTab_; }
    void setMemorySelectedTab(MacMemoryTab tab);
    const QString& memoryLocalNotesText() const { return memoryLocalNotesText_; }
    void setMemoryLocalNotesText(QString text);
    const QString& memoryAIInputText() const { return memoryAIInputText_; }
    void setMemoryAIInputText(QString text);
    // Points.
    double memoryAskAIContentHeight() const { return memoryAskAIContentHeight_; }
    void setMemoryAskAIContentHeight(double height);

    // Tasks.
    TasksViewModel& taskDetailViewModel() { return taskDetailViewModel_; }
    TaskFlowRouter& taskFlowRouter() { return taskFlowRouter_; }

    // Choices of the lists in this tab; kept when the tab shows something else.
    MacThreadScope homeThreadScope() const { return homeThreadScope_; }
    void setHomeThreadScope(MacThreadScope scope);
    WorkScope workScope() const { return workScope_; }
    void setWorkScope(WorkScope scope);
    const MemoryCategory& memoryCategory() const { return memoryCategory_; }
    void setMemoryCategory(MemoryCategory category);
    // Per task id, the plan steps the user has expanded.
    const std::map<QString, QStringList>& planOpenSteps() const { return planOpenSteps_; }
    void setPlanOpenSteps(std::map<QString, QStringList> steps);

    // Per document id, the document chat's input kept while the tab shows something else.
    const std::map<QString, KeptChat>& keptChats() const { return keptChats_; }
    // Kept thread models, oldest first.
    const QList<std::shared_ptr<ThreadDetailViewModel>>& threadViewModels() const { return threadViewModels_; }

    // The tab is selected: its editors take commands again. A disposed session stays disposed.
    void activate();
    // The tab is left: its editors stop taking commands, the document is saved now and observers
    // pause. Only an active session acts.
    void deactivate();
    // The tab shows another section or item: what belonged to the previous item is saved, stopped
    // and reset. Nothing happens when the session is disposed or already shows that item.
    void retarget(MacSection section, std::optional<QString> itemId);

    // Ends the session when the user closes its tab: the waiting document text is saved now and
    // started saves run to their end, even after the session itself is gone.
    void closeAndFlush();
    // Ends the session and drops every save, for the account reset: nothing may reach the next
    // account. A second call, or one after closeAndFlush(), does nothing.
    void dispose();

    // The kept model of the thread, the newest first; none when there is none.
    std::shared_ptr<ThreadDetailViewModel> threadViewModel(const QString& threadId) const;
    // Makes the model the newest kept one, replacing an older model of its thread.
    void keepThreadViewModel(std::shared_ptr<ThreadDetailViewModel> model);
    // Stops and drops every kept thread model.
    void releaseThreadViewModels();

signals:
    void sectionChanged();
    void itemIdChanged();
    void lifecycleChanged();
    void generationChanged();
    void chatComposeDraftChanged();
    void chatVisibleSectionsCountChanged();
    void chatDidConfigureChanged();
    void chatDidSendInitialMessageChanged();
    void documentAssetChanged();
    void documentIsLoadingChanged();
    void documentErrorChanged();
    void documentIsEditingChanged();
    void documentTextChanged();
    void documentDetailCaughtUpChanged();
    void documentChatWidthChanged();
    void documentChatComposeDraftChanged();
    void documentChatVisibleSectionsCountChanged();
    void documentChatDidConfigureChanged();
    void memoryViewModelChanged();
    void memoryChatDidConfigureChanged();
    void memorySelectedTabChanged();
    void memoryLocalNotesTextChanged();
    void memoryAIInputTextChanged();
    void memoryAskAIContentHeightChanged();
    void homeThreadScopeChanged();
    void workScopeChanged();
    void memoryCategoryChanged();
    void planOpenStepsChanged();
    void keptChatsChanged();
    void threadViewModelsChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (MacTabSession::*changed)())
    {
        const bool differs = !(field == value);
        field = std::move(value);
        if (differs)
            emit(this->*changed)();
    }

    void setLifecycle(Lifecycle lifecycle);
    void setKeptChats(std::map<QString, KeptChat> chats);
    void setThreadViewModels(QList<std::shared_ptr<ThreadDetailViewModel>> models);
    void deactivateEditors();
    void end(bool dropSaves);
    void pauseObservation();
    void keepDocumentChat();
    void stopActivity();
    void resetItemState();
    void restoreDocumentChat();
    bool showsDocument() const { return section_ == MacSection::write && itemId_.has_value(); }

    const QString tabId_;
    MacSection section_;
    std::optional<QString> itemId_;
    Lifecycle lifecycle_;
    int generation_ = 0;

    ChatViewModel chatViewModel_;
    MacComposeAttachmentsViewModel chatAttachmentsViewModel_;
    ChatVoiceInputViewModel chatVoiceViewModel_;
    QString chatComposeDraft_;
    int chatVisibleSectionsCount_ = initialVisibleSections;
    bool chatDidConfigure_ = false;
    bool chatDidSendInitialMessage_ = false;

    MacEditorCommandRouter documentEditorCommands_;
    // Shared: after a close it lives on until its started saves have ended.
    std::shared_ptr<MacWriterAutosaveController> documentAutosave_;
    std::optional<AssetDetailResponse> documentAsset_;
    bool documentIsLoading_ = true;
    std::optional<QString> documentError_;
    bool documentIsEditing_ = false;
    EditedText documentText_;
    bool documentDetailCaughtUp_ = false;
    double documentChatWidth_ = 360;
    ChatViewModel documentChatViewModel_;
    MacComposeAttachmentsViewModel documentChatAttachmentsViewModel_;
    ChatVoiceInputViewModel documentChatVoiceViewModel_;
    QString documentChatComposeDraft_;
    int documentChatVisibleSectionsCount_ = initialVisibleSections;
    bool documentChatDidConfigure_ = false;

    MacEditorCommandRouter memoryEditorCommands_;
    std::shared_ptr<MemoryDetailViewModel> memoryViewModel_;
    MacMemoryAudioPlayer memoryAudioPlayer_;
    ChatViewModel memoryChatViewModel_;
    bool memoryChatDidConfigure_ = false;
    MacMemoryTab memorySelectedTab_ = MacMemoryTab::summary;
    QString memoryLocalNotesText_;
    QString memoryAIInputText_;
    double memoryAskAIContentHeight_ = 44;

    TasksViewModel taskDetailViewModel_;
    TaskFlowRouter taskFlowRouter_;
    MacThreadScope homeThreadScope_ = MacThreadScope::all;
    WorkScope workScope_ = WorkScope::all;
    MemoryCategory memoryCategory_ = MemoryCategory::all();
    std::map<QString, QStringList> planOpenSteps_;
    std::map<QString, KeptChat> keptChats_;
    QList<std::shared_ptr<ThreadDetailViewModel>> threadViewModels_;
};

} // namespace keldra
