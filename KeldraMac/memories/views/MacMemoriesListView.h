#pragma once

#include "api/models/MemoryItem.h"
#include "core/Clock.h"
#include "memories/MemoryCategory.h"
#include "memories/views/MacMemoriesListModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QListView;
class QMenu;
class QStackedWidget;

namespace keldra {

class APIClient;
class AppState;
class ImportCoordinator;
class MacBulkTrashConfirmModifier;
class MacMemoriesListDelegate;
class MacMemoriesListModel;
class MacMemoryCategoryMenu;
class MacNavFilterSet;
class MacPinnedGroupHeader;
class MacPinnedHeaders;
class MacRefreshButton;
class MemoriesViewModel;
class MemoryTabState;
class RecordingPulseModifier;
class ShapeSyncManager;
class MemoryListQuery;

// The memories pane: the "Memories" header with the import activity and refresh, the filter row
// (the tab's category, search, favourites) and the memories in recency sections under pinned
// headers, or a skeleton while the first load runs. A click opens a memory in the active tab;
// Control- and Shift-clicks build a selection for the bulk menu; each memory has its own menu,
// with rename and trash asking first. Files dropped on the pane are imported. It also wires the
// shared memories model to the signed-in account: the client when it appears, the account's
// database whenever it becomes available, and then the observation.
class MacMemoriesListView : public QWidget {
    Q_OBJECT

public:
    enum class Content { skeleton, list };

    // What the pane reads from around it; the services may be missing before the program started.
    struct Inputs {
        AppState& appState;
        std::function<std::shared_ptr<APIClient>()> apiClient;
        std::function<std::shared_ptr<ShapeSyncManager>()> shapeSyncManager;
        ImportCoordinator* imports = nullptr;
        // Tells the sections from today.
        const Clock* clock = &Clock::system();
    };

    explicit MacMemoriesListView(Inputs inputs, QWidget* parent = nullptr);
    ~MacMemoriesListView() override;

    // The memories the filters leave, in the model's order: the category, then favourites, then the
    // search (case ignored, accents not) over the title and the snippet.
    static std::vector<MemoryItem> filteredMemories(const std::vector<MemoryItem>& memories,
                                                    const MemoryCategory& category, bool showFavoritesOnly,
                                                    const QString& searchText);
    std::vector<MemoryItem> filteredMemories() const;
    // The empty state's texts when the filters leave nothing: the title names the category, the
    // subtitle the other filters.
    static QString emptyTitle(bool hasMemories, const MemoryCategory& category);
    static QString emptySubtitle(bool hasMemories, bool showFavoritesOnly, const QString& searchText);

    // The active tab's category; all without an active tab.
    MemoryCategory category() const;
    // The memory being recorded while its tab is shown, else the active tab's item.
    std::optional<QString> currentMemoryId() const;
    // The memory is the one being recorded now.
    bool isLive(const MemoryItem& item) const;

    Content content() const;
    const QString& searchText() const { return searchText_; }
    void setSearchText(QString text);
    bool showFavoritesOnly() const { return showFavoritesOnly_; }
    void setShowFavoritesOnly(bool on);
    const QSet<QString>& selectedIds() const { return selectedIds_; }
    void setSelectedIds(QSet<QString> ids);

    const std::optional<MemoryItem>& renameTarget() const { return renameTarget_; }
    const QString& renameText() const { return renameText_; }
    QDialog* renameDialog() const { return renameDialog_; }
    const std::optional<MemoryItem>& trashTarget() const { return trashTarget_; }
    QMessageBox* trashDialog() const { return trashDialog_; }
    bool showBulkTrashConfirm() const { return showBulkTrashConfirm_; }
    MacBulkTrashConfirmModifier& bulkTrash() const { return *bulkTrash_; }

    QListView* listView() const { return list_; }
    const MacMemoriesListModel& rows() const { return *rows_; }
    MacNavFilterSet* filterSet() const { return filterSet_; }
    MacMemoryCategoryMenu* categoryMenu() const { return categoryMenu_; }
    MacPinnedGroupHeader* pinnedHeader() const { return pinned_; }
    RecordingPulseModifier& pulse() const { return *pulse_; }

    // What a click with these modifier keys on the memory's row does.
    void clickMemory(QString memoryId, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Fills the menu a secondary click on the memory's row shows: the bulk menu while the memory
    // is in a selection of two or more, else its own.
    void buildContextMenu(QString memoryId, QMenu& menu);

signals:
    // A row's context menu, filled and about to open; tests read it here.
    void contextMenuReady(QMenu* menu);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeListBlock();
    void rebuild();
    std::vector<MemoriesListRow> listRows(const std::vector<MemoryItem>& filtered) const;
    void updatePinnedHeaders();
    void updateContent();
    void watchActiveTab();
    MemoryTabState* activeMemoryState() const;
    void watchDatabase();
    void wireDatabase();
    void applyColors();
    void showContextMenu(const QPoint& position);
    void fillMemoryMenu(const MemoryItem& item, QMenu& menu);
    std::optional<MemoryItem> memory(const QString& id) const;
    void openMemory(const MemoryItem& item);
    void setWorkspace(const QString& id, std::optional<QString> workspaceId);
    void beginRename(const MemoryItem& item);
    void presentRename();
    void presentTrash();

    std::shared_ptr<ShapeSyncManager> shapeSyncManager() const;

    Inputs inputs_;
    MemoriesViewModel& model_;
    MacPinnedHeaders* pinnedHeaders_;
    RecordingPulseModifier* pulse_;
    QString searchText_;
    std::unique_ptr<MemoryListQuery> search_;
    bool showFavoritesOnly_ = false;
    QSet<QString> selectedIds_;
    std::optional<MemoryItem> renameTarget_;
    QString renameText_;
    std::optional<MemoryItem> trashTarget_;
    bool showBulkTrashConfirm_ = false;
    std::optional<bool> databaseKey_;

    MacRefreshButton* refreshButton_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* listBlock_ = nullptr;
    MacNavFilterSet* filterSet_ = nullptr;
    MacMemoryCategoryMenu* categoryMenu_ = nullptr;
    MacMemoriesListModel* rows_ = nullptr;
    MacMemoriesListDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    MacPinnedGroupHeader* pinned_ = nullptr;
    MacBulkTrashConfirmModifier* bulkTrash_ = nullptr;
    QPointer<QDialog> renameDialog_;
    QPointer<QMessageBox> trashDialog_;
    QPointer<MemoryTabState> watchedTab_;
    QMetaObject::Connection databaseWatch_;
    // The filtered memories as last shown: the selection's range and bulk menu read them.
    std::vector<MemoryItem> shown_;
};

} // namespace keldra
