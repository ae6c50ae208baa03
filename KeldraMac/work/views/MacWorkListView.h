#pragma once

#include "app/MacViewEnvironment.h"
#include "work/WorkActions.h"
#include "work/WorkListFilter.h"
#include "work/WorkRunSweepTask.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QStackedWidget;

namespace keldra {

class MacPinnedGroupHeader;
class MacPinnedHeaders;

class LazyColumn;
class MacNavFilterSet;
class MacWorkCard;
class MacWorkMenuDialogs;
class MacWorkMenuState;
class MacWorkScopeMenu;
class WorkListViewModel;
class WorkTabState;

// The Work section's list: the work of the signed-in account as cards by section, narrowed by the
// tab's scope, a search and the favourites. It owns no list data: it follows the shared work list
// model. A click opens an item, its menu acts on it, the star favourites it.
class MacWorkListView : public QWidget {
    Q_OBJECT

public:
    enum class Content { skeleton, list };

    explicit MacWorkListView(const MacViewEnvironment& env, QWidget* parent = nullptr);
    // The sweep's client, clock and pause as given; the first form takes the environment's client,
    // the system clock and the boot clock's pause.
    MacWorkListView(const MacViewEnvironment& env, WorkRunSweepTask::Services sweep, QWidget* parent = nullptr);
    ~MacWorkListView() override;

    Content content() const;
    // The tab's scope; all without a tab session.
    WorkScope scope() const;
    void setScope(WorkScope scope);
    const QString& searchText() const { return filter_.searchText; }
    void setSearchText(QString text);
    bool showFavoritesOnly() const { return filter_.favoritesOnly; }
    void setShowFavoritesOnly(bool on);

    std::vector<WorkListSection> visibleSections() const;
    // The row whose card is highlighted: the item the active tab shows.
    bool isSelected(const WorkListItem& item) const;
    // The card of a row, once made.
    MacWorkCard* card(const QString& rowId) const;
    LazyColumn* column() const { return column_; }
    MacNavFilterSet* filterSet() const { return filterSet_; }
    MacWorkScopeMenu* scopeMenu() const { return scopeMenu_; }
    MacWorkMenuState& menuState() const { return *menuState_; }
    MacWorkMenuDialogs& dialogs() const { return *dialogs_; }
    const QSet<QString>& collapsedRows() const { return collapsedRows_; }
    const WorkRunSweepTask& sweepTask() const { return *sweep_; }
    // The header kept at the list's top while its section scrolls under it.
    MacPinnedGroupHeader* pinnedHeader() const { return pinned_; }

protected:
    // The notebook runs sweep runs while the screen is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeListBlock();
    void watchModel();
    void watchTab();
    void rebuild();
    QWidget* makeEntry(const QString& key, QWidget* parent);
    MacWorkCard* makeCard(const WorkListItem& item, bool selected, bool expanded, QWidget* parent);
    QWidget* makeEmptyState(QWidget* parent);
    void toggle(const QString& rowId, bool wasExpanded);
    // Measures where each made section header is in the viewport, for the pinned header.
    void updatePinnedHeaders();
    std::optional<WorkActions> actions() const;
    WorkTabState* tabState() const;
    WorkListViewModel* model() const;

    MacViewEnvironment env_;
    WorkListFilter filter_;
    QSet<QString> collapsedRows_;
    // The row whose documents were just shown or hidden: its new card folds from how it was.
    std::optional<QString> toggledRow_;
    MacWorkMenuState* menuState_;
    MacWorkMenuDialogs* dialogs_;
    QStackedWidget* content_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* listBlock_ = nullptr;
    MacNavFilterSet* filterSet_ = nullptr;
    MacWorkScopeMenu* scopeMenu_ = nullptr;
    LazyColumn* column_ = nullptr;
    MacPinnedHeaders* pinnedHeaders_ = nullptr;
    MacPinnedGroupHeader* pinned_ = nullptr;
    // The column key of each section header shown, to the pinned header's group key.
    std::map<QString, QString> headerKeys_;
    // What each key of the column stands for, as last built.
    struct Entry;
    std::map<QString, std::shared_ptr<Entry>> entries_;
    // Each row as last shown and the generation in its key: a card that would show differently
    // gets a new key, so the column makes it afresh.
    struct ShownRow {
        WorkListItem item;
        bool isSelected = false;
        bool isExpanded = true;
        // The one of its documents the active tab shows, drawn semibold.
        std::optional<QString> openDocument;
        int generation = 0;

        bool showsAlike(const ShownRow& other) const
        {
            return item == other.item && isSelected == other.isSelected && isExpanded == other.isExpanded
                && openDocument == other.openDocument;
        }
        QString key() const;
    };
    std::map<QString, ShownRow> shownRows_;
    int generation_ = 0;
    WorkRunSweepTask* sweep_;
    // Whether a listed item had a notebook run queued or running at the last rebuild.
    std::optional<bool> hadActiveRuns_;
    QPointer<WorkTabState> watchedTab_;
    QMetaObject::Connection modelWatch_;
    QMetaObject::Connection loadingWatch_;
};

} // namespace keldra
