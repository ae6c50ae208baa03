#pragma once

#include "app/MacViewEnvironment.h"
#include "memories/MacMemoryTab.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMessageBox;
class QStackedWidget;
class QVBoxLayout;

namespace keldra {

class Defaults;
class MacMemoryDetailHeader;
class MacMemoryScreenState;
class MacMemorySummaryTab;
class MacMemoryTranscriptTab;
class MacTabSession;
class MemoryDetailViewModel;
class MemoryTabState;

// The memory screen of a tab. It binds the tab's model (making one the first time), loads it on
// every appearance and lets go of it on every disappearance, and shows a spinner until a model is
// bound, a skeleton while it loads (with a syncing notice and Retry once loading takes long), the
// failure with Retry, or the header over the selected tab with the Ask AI bar floating below. It
// also runs the memory actions queued for this memory, asks before a retranscription replaces
// edits, and saves a text note at once on Ctrl+S.
class MacMemoryDetailView : public QWidget {
    Q_OBJECT

public:
    // What the screen shows.
    enum class Shown { progress, skeleton, failure, content };

    MacMemoryDetailView(const MacViewEnvironment& environment, QString memoryId, QString tabId,
                        std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent = nullptr);
    ~MacMemoryDetailView() override;

    const QString& memoryId() const { return memoryId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }

    QString selectedChatModelId() const;
    void setSelectedChatModelId(const QString& modelId);
    bool sidebarOpen() const;
    void setSidebarOpen(bool open);
    bool isAskAIMinimized() const;
    void setIsAskAIMinimized(bool minimized);

    MemoryTabState& tabState() const { return *tabState_; }
    MacMemoryScreenState& screen() const { return *screen_; }
    const std::shared_ptr<MemoryDetailViewModel>& boundViewModel() const { return boundViewModel_; }
    // The model's isTextNote once bound; before that, whether the note is still being created here.
    bool isTextNote() const;
    // The summary tab is shown with the insights sidebar open beside it.
    bool isInsightsSidebarShown() const;
    Shown shown() const;
    MacMemoryDetailHeader* header() const { return header_; }
    // The selected tab's widget; none until the memory is shown.
    QWidget* tabContent() const { return tabContent_; }
    QWidget* askBar() const { return askBar_; }
    QMessageBox* retranscribeConfirmation() const { return confirmation_; }
    QAction* saveNoteAction() const { return saveNote_; }

    // Switches the memory's tab; links and the tab bar go through here.
    void selectTab(MacMemoryTab tab);
    // Shows the model as this screen's from now on, without loading it; the appearance binds
    // through here after taking or making the tab's model.
    void bind(std::shared_ptr<MemoryDetailViewModel> model);
    // Binds the tab's model and loads it; ends when the memory is shown and the queued action ran.
    QCoro::Task<void> bindAndLoad();
    // Runs the action queued for this memory once its detail is loaded; until then it stays queued.
    void runPendingMemoryAction();
    // Writes the note's pending edits now and retitles the tab when that named the note.
    static QCoro::Task<void> saveNoteAndRetitle(std::shared_ptr<MemoryDetailViewModel> model, AppState& appState,
                                                QString tabId, QString memoryId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void appear();
    void bindOnceTabShowsThis();
    void disappear();
    void watchModel(MemoryDetailViewModel& model);
    void retry();
    void saveNoteNow();
    void stopDictation();
    void refreshBody();
    void refreshBanner();
    void rebuildContent();
    void refreshAskBar();
    void refreshConfirmation();
    void confirmationClosed(bool replace);
    QWidget* makeProgress();
    QWidget* makeSkeleton();
    QWidget* makeFailure();
    QWidget* makeTabContent(MemoryDetailViewModel& model, MacMemoryTab tab);
    QWidget* makeSummaryTab(MemoryDetailViewModel& model);
    QWidget* makeNotesTab(MemoryDetailViewModel& model);
    QWidget* makeAskBar(MemoryDetailViewModel& model);

    MacViewEnvironment environment_;
    QString memoryId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
    MemoryTabState* tabState_;
    MacMemoryScreenState* screen_;
    std::shared_ptr<MemoryDetailViewModel> boundViewModel_;
    // Bumped on each appearance and disappearance: a load of an earlier appearance stops there.
    int appearance_ = 0;
    // The appearance whose binding has started.
    int boundAppearance_ = 0;
    bool appeared_ = false;

    QStackedWidget* pages_;
    QWidget* progress_;
    QWidget* boundPage_;
    QVBoxLayout* boundColumn_;
    MacMemoryDetailHeader* header_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* syncingNotice_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QWidget* contentPage_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
    QWidget* tabContent_ = nullptr;
    MacMemoryTranscriptTab* transcriptTab_ = nullptr;
    MacMemorySummaryTab* summaryTab_ = nullptr;
    QWidget* askBarRow_ = nullptr;
    QWidget* askBar_ = nullptr;
    QMessageBox* confirmation_ = nullptr;
    QAction* saveNote_;
    // The tab the content was built for, and whether it was built as a text note.
    std::optional<std::pair<MacMemoryTab, bool>> contentBuiltFor_;
};

} // namespace keldra
