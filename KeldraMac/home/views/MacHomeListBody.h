#pragma once

#include "home/HomeListContent.h"
#include "ui/Binding.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QListView;
class QMenu;

namespace keldra {

class APIClient;
class AppState;
class DailyDigestCard;
class Defaults;
class ArchivedThreadsModel;
class HomeViewModel;
class MacHomeListDelegate;
class MacHomeListModel;
class MacHomeListMotion;
class MacNavFilterSet;
class MacPinnedHeaders;
class MacPinnedSectionHeader;
class MacThreadScopeMenu;
class ThreadTabState;
class ThreadsViewModel;

// The list of the home screen: the filter bar with the scope menu, then one list of the digest
// card, the Threads (grouped under pinned section headers, or flat for one scope), the archived
// Threads, the loading line and the empty state. A click opens the row in the active tab.
class MacHomeListBody : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        AppState& state;
        ThreadsViewModel& threads;
        ArchivedThreadsModel& archived;
        HomeViewModel& home;
        MacPinnedHeaders& pinnedHeaders;
        Defaults& defaults;
        Binding<QString> searchText;
        Binding<bool> showFavoritesOnly;
        std::function<std::shared_ptr<APIClient>()> apiClient;
        // Opens the rename alert for the Thread.
        std::function<void(const ThreadTrack&)> rename;
    };

    explicit MacHomeListBody(Inputs inputs, QWidget* parent = nullptr);
    ~MacHomeListBody() override;

    // Re-reads the bindings after the owner changed them.
    void refresh();

    QListView* listView() const { return list_; }
    DailyDigestCard* digestCard() const { return digestCard_; }
    const MacHomeListModel& model() const { return *model_; }
    MacNavFilterSet* filterSet() const { return filterSet_; }
    MacHomeListMotion& motion() const { return *motion_; }
    HomeListFilter filter() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The row's context menu, filled and about to open; tests read it here.
    void contextMenuReady(QMenu* menu);

private:
    Binding<MacThreadScope> scopeBinding();
    void rebuild();
    void showRows();
    void followThreads();
    void watchActiveTab();
    void updatePinnedHeaders();
    void placeDigestCard();
    void applyColors();
    void markSelection();
    void openRow(const QModelIndex& index);
    void showContextMenu(const QPoint& position);
    std::optional<QString> openItemId() const;
    ThreadTabState* activeThreadState() const;

    Inputs inputs_;
    MacHomeListModel* model_;
    MacHomeListDelegate* delegate_;
    MacHomeListMotion* motion_ = nullptr;
    // The section of each Thread last shown, to tell a removal or section change from other edits.
    QHash<QString, ThreadListSection> shownSections_;
    MacNavFilterSet* filterSet_ = nullptr;
    MacThreadScopeMenu* scopeMenu_ = nullptr;
    QListView* list_;
    MacPinnedSectionHeader* pinned_;
    DailyDigestCard* digestCard_;
    QPointer<ThreadTabState> watchedTab_;
};

} // namespace keldra
