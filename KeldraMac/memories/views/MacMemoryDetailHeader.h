#pragma once

#include "app/MacViewEnvironment.h"
#include "memories/MacMemoryTab.h"
#include "ui/MacPillTabBar.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QToolButton;

namespace keldra {

class APIClient;
class AppState;
class EditableTitlePopover;
class MemoryDetailViewModel;
class MemoryTabState;

// The top band of a memory's screen: the title, renamed in place; when and how long; the Share
// menu, the insights-sidebar toggle and the More menu; and, for recordings, the tab bar. It keeps
// no state of its own: it reads the screen's model, the tab's state and the shared settings.
class MacMemoryDetailHeader : public QWidget {
    Q_OBJECT

public:
    MacMemoryDetailHeader(MemoryDetailViewModel& model, MemoryTabState& state, const MacViewEnvironment& environment,
                          QString memoryId, QString tabId, QWidget* parent = nullptr);
    ~MacMemoryDetailHeader() override;

    // The title handed to the rename popover.
    QString titleText() const;
    EditableTitlePopover& title() const { return *title_; }
    QToolButton& sidebarToggle() const { return *sidebarToggle_; }
    QWidget* tabBar() const;

    // Shows the shared sidebar setting as it is now.
    void applySidebarToggle();

    // The menus' entries as they are when opened.
    void buildShareMenu(QMenu& menu);
    void buildMoreMenu(QMenu& menu);

    // Sends the title and, once the backend has stored it, retitles the tab. Without a client, or
    // when the backend refuses it, nothing changes: the tab keeps the title the memory has.
    static QCoro::Task<void> renameMemory(std::shared_ptr<APIClient> client, AppState& appState, QString tabId,
                                          QString memoryId, QString newTitle);

    // Whether the transcript is too short to summarise: 1 to 139 characters.
    static bool isTooShortToSummarize(const QString& transcriptText);

signals:
    // The shared sidebar setting was flipped here.
    void sidebarOpenChanged(bool open);

private:
    bool isTextNote() const;
    void applyTitle();
    void applyMetadata();
    void applyTabBar();
    void toggleSidebar();
    void selectTab(MacMemoryTab tab);

    MemoryDetailViewModel& model_;
    MemoryTabState& state_;
    MacViewEnvironment environment_;
    QString memoryId_;
    QString tabId_;

    EditableTitlePopover* title_;
    QLabel* dateText_;
    QWidget* durationChip_;
    QLabel* durationText_;
    QToolButton* sidebarToggle_;
    QWidget* tabBarRow_;
    MacPillTabBar<MacMemoryTab>* tabBar_;
};

} // namespace keldra
