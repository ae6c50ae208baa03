#pragma once

#include "app/TabState.h"
#include "chat/ChatViewModel.h"
#include "documents/MacEditorCommandRouter.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "memories/MacMemoryTab.h"
#include "memories/MemoryCategory.h"

#include <QObject>
#include <QString>

#include <memory>

namespace keldra {

class APIClient;
class AppDatabase;
class MacTabSession;
class MemoryDetailViewModel;

// The memory open in a tab: its model, its audio, its chat and the screen's choices, all of which
// belong to the memory and go when the tab shows something else; and the memories list's category,
// which is the tab's choice and stays. Setters notify only when the value changes, except where
// noted.
class MemoryTabState : public QObject, public TabState {
    Q_OBJECT

public:
    explicit MemoryTabState(const MacTabSession& session);
    ~MemoryTabState() override;

    MacEditorCommandRouter& editorCommands() { return editorCommands_; }
    const std::shared_ptr<MemoryDetailViewModel>& viewModel() const { return viewModel_; }
    // Notifies on every write.
    void setViewModel(std::shared_ptr<MemoryDetailViewModel> model);
    MacMemoryAudioPlayer& audioPlayer() { return audioPlayer_; }
    ChatViewModel& chatViewModel() { return chatViewModel_; }
    bool chatDidConfigure() const { return chatDidConfigure_; }
    void setChatDidConfigure(bool configured);
    // Sets the memory's chat up once for the tab: it asks the backend through the account's client,
    // reads its conversation from the account's database and binds itself to the memory's transcript.
    void openChat(std::shared_ptr<APIClient> client, std::shared_ptr<AppDatabase> database, const QString& transcriptId);
    MacMemoryTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(MacMemoryTab tab);
    const QString& localNotesText() const { return localNotesText_; }
    void setLocalNotesText(QString text);
    const QString& aiInputText() const { return aiInputText_; }
    void setAIInputText(QString text);
    // Points.
    double askAIContentHeight() const { return askAIContentHeight_; }
    void setAskAIContentHeight(double height);

    // The transcript tab's search text, as typed; it outlasts switches between the memory's tabs.
    const QString& transcriptQuery() const { return transcriptQuery_; }
    void setTranscriptQuery(QString query);

    // The memories list's filter in this tab.
    const MemoryCategory& category() const { return category_; }
    void setCategory(MemoryCategory category);

    void resumeEditors() override;
    void stopEditors() override;
    void pauseObservation() override;
    void stopActivity() override;
    void resetItem(MacSection next) override;
    TabWorkCanceller closeSaves() override;

signals:
    void viewModelChanged();
    void chatDidConfigureChanged();
    void selectedTabChanged();
    void localNotesTextChanged();
    void aiInputTextChanged();
    void askAIContentHeightChanged();
    void categoryChanged();
    void transcriptQueryChanged();

private:
    static constexpr double initialAskAIContentHeight = 44;

    MacEditorCommandRouter editorCommands_;
    std::shared_ptr<MemoryDetailViewModel> viewModel_;
    MacMemoryAudioPlayer audioPlayer_;
    ChatViewModel chatViewModel_;
    bool chatDidConfigure_ = false;
    MacMemoryTab selectedTab_ = MacMemoryTab::summary;
    QString localNotesText_;
    QString aiInputText_;
    double askAIContentHeight_ = initialAskAIContentHeight;
    MemoryCategory category_ = MemoryCategory::all();
    QString transcriptQuery_;
};

} // namespace keldra
