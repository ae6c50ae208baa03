/*
 * Turns the shared memories model into a filtered, grouped list and carries clicks, menus and
 * dialogs back to that model and to the app state. Changes to the data, the filters, the active
 * tab or the recording state end in rebuild, which filters, groups, resets the rows and then
 * places the pinned headers. Selection, tab highlight and pulse are read while painting, so for
 * these a viewport update is enough. Work that awaits captures the model and the app state instead
 * of the view, so it does not depend on the pane staying open.
 */
#include "memories/views/MacMemoriesListView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "memories/views/MemoryListQuery.h"
#include "home/HomeViewModel.h"
#include "imports/views/ImportFileDropModifier.h"
#include "imports/views/ImportsActivityButton.h"
#include "logging/AppLink.h"
#include "memories/MemoriesViewModel.h"
#include "memories/MemoryRecencyGroup.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoriesListDelegate.h"
#include "memories/views/MacMemoryCategoryMenu.h"
#include "memories/views/MacMemoryShareMenuItems.h"
#include "memories/views/RecordingPulseModifier.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacBulkTrashConfirmModifier.h"
#include "ui/MacListNavHeader.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacMultiSelectRow.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacPinnedGroupHeader.h"
#include "ui/MacPinnedHeaders.h"
#include "ui/MacRefreshButton.h"
#include "ui/MacSectionHeader.h"
#include "ui/MacSkeletonList.h"
#include "ui/MacWorkspaceSubmenu.h"
#include "ui/NameEditDialog.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Trashes the memory; once it is gone from the list, no tab keeps showing it, whatever its screen
// still had to save. A trash that failed puts the memory back and leaves its tabs alone.
QCoro::Task<void> trashMemoryAndItsTabs(MemoriesViewModel& model, AppState& appState, QString memoryId)
{
    // A copy is handed over because memoryId is still needed for the checks after the await.
    QString trashed = memoryId;
    co_await model.moveToTrash(std::move(trashed));
    // Read after the await, so the check sees the list as the finished or failed trash left it.
    const std::vector<MemoryItem>& memories = model.memories();
    if (std::any_of(memories.begin(), memories.end(), [&](const MemoryItem& item) { return item.id == memoryId; }))
        co_return;
    // The ids are collected first and the tabs closed afterwards, so the loop over the tabs does
    // not run while closeTab changes them.
    QStringList showing;
    for (const MacTab& tab : appState.tabs())
        if (tab.section == MacSection::memories && tab.itemId == memoryId)
            showing << tab.id;
    for (const QString& tabId : showing)
        appState.closeTab(tabId, MacSection::memories, memoryId);
}

QString categoryName(const MemoryCategory& category)
{
    return MacMemoryCategoryMenu::title(category).toLower();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

constexpr int memoriesListFadeMs = 200;

void logWiring(const QString& line)
{
    printLine(lcMemories, QtInfoMsg, QStringLiteral("[MacMemoriesListView] ") + line);
}

} // namespace

MacMemoriesListView::MacMemoriesListView(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , model_(MemoriesViewModel::shared(inputs_.appState))
    , pinnedHeaders_(new MacPinnedHeaders(this))
    , pulse_(new RecordingPulseModifier(this))
    , search_(std::make_unique<MemoryListQuery>())
{
    setObjectName(QStringLiteral("memories-list-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    content_ = new QStackedWidget(this);
    skeleton_ = new MacSkeletonList(5, content_);
    listBlock_ = makeListBlock();
    content_->addWidget(skeleton_);
    content_->addWidget(listBlock_);
    layout->addWidget(content_, 1);
    // Without a coordinator there is nothing to receive dropped files, so the drop handling is
    // left out.
    if (inputs_.imports)
        new ImportFileDropModifier(this, *inputs_.imports);

    connect(&model_, &MemoriesViewModel::changed, this, &MacMemoriesListView::rebuild);
    AccountState& account = inputs_.appState.account();
    for (auto signal : {&AccountState::isRecordingChanged, &AccountState::activeTranscriptIdChanged})
        connect(&account, signal, this, &MacMemoriesListView::rebuild);
    connect(&inputs_.appState, &AppState::activeTabIdChanged, this, &MacMemoriesListView::watchActiveTab);
    // Tabs and pulse change how rows look, not which rows there are, so the viewport is repainted
    // without a rebuild.
    connect(&inputs_.appState, &AppState::tabsChanged, list_->viewport(), qOverload<>(&QWidget::update));
    connect(pulse_, &RecordingPulseModifier::changed, list_->viewport(), qOverload<>(&QWidget::update));
    // Also does the first rebuild, and so has to come last: rebuild uses the list, the filter
    // widgets, the refresh button and the pinned header made above.
    watchActiveTab();
}

MacMemoriesListView::~MacMemoriesListView() = default;

QWidget* MacMemoriesListView::makeHeader()
{
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (inputs_.imports)
        row->addWidget(new ImportsActivityButton(*inputs_.imports, trailing));
    refreshButton_ = new MacRefreshButton(model_.isLoading(), [this] {
        // Captures the model, not this: the refresh can still be awaiting when the pane is
        // destroyed.
        detach([model = &model_]() -> QCoro::Task<void> { co_await model->refresh(); }, QStringLiteral("MacMemoriesListView"));
    }, trailing);
    row->addWidget(refreshButton_);
    auto* header = new MacListNavHeader(tr("Memories"), trailing, this);
    header->setObjectName(QStringLiteral("memories-header"));
    return header;
}

QWidget* MacMemoriesListView::makeListBlock()
{
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The category lives in the active tab's state, not in this view. Choosing one without an
    // active tab session therefore changes nothing, and the rebuild after a choice comes from the
    // categoryChanged connection in watchActiveTab.
    categoryMenu_ = new MacMemoryCategoryMenu(
        {[this] { return category(); },
         [this](MemoryCategory chosen) {
             if (MemoryTabState* tab = activeMemoryState())
                 tab->setCategory(std::move(chosen));
         }},
        model_.memories());
    // The filter widgets hold no text or flag of their own here: they read through the getters and
    // write through the setters, which is why both setters call refresh after a change.
    filterSet_ = new MacNavFilterSet({.searchText = {[this] { return searchText_; },
                                                     [this](QString text) { setSearchText(std::move(text)); }},
                                      .searchPlaceholder = QStringLiteral("Search memories..."),
                                      .showFavoritesOnly = {[this] { return showFavoritesOnly_; },
                                                            [this](bool on) { setShowFavoritesOnly(on); }},
                                      .showFavoritesFilter = true,
                                      .leading = categoryMenu_},
                                     block);
    layout->addWidget(filterSet_);
    layout->addWidget(PaletteWidgets::divider(&Palette::separator, block));

    rows_ = new MacMemoriesListModel(this);
    // Called anew for each row that is measured or painted. The query is lent as a raw pointer
    // that setSearchText replaces, so a row state must not be kept beyond the call it was made
    // for.
    delegate_ = new MacMemoriesListDelegate(
        [this](const MemoryItem& item) {
            return MacMemoryRowState{selectedIds_.contains(item.id) || currentMemoryId() == item.id, isLive(item),
                                     pulse_->scale(), pulse_->opacity(), search_.get()};
        },
        [this](const QString& id) { return selectedIds_.contains(id) || currentMemoryId() == id; }, this);
    list_ = new QListView(block);
    list_->setObjectName(QStringLiteral("memories-list"));
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Selection is kept in selectedIds_ by memory id, which survives the model resets in rebuild;
    // the view's own selection would be lost with each of them.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport's width, not this widget's, decides how snippets wrap, so its resizes are
    // watched in eventFilter.
    list_->viewport()->installEventFilter(this);
    layout->addWidget(list_, 1);
    pinned_ = new MacPinnedGroupHeader({}, *pinnedHeaders_, list_->viewport());
    // Needs list_ to be set, as it recolors the viewport; that is why it is called here and not at
    // the top of the constructor.
    applyColors();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoriesListView::applyColors);

    connect(delegate_, &MacMemoriesListDelegate::rowClicked, this,
            [this](const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
                // The id is passed by value, so clickMemory keeps its own copy even if opening the
                // memory rebuilds the rows.
                clickMemory(rows_->memory(index).id, modifiers);
            });
    connect(delegate_, &MacMemoriesListDelegate::favoriteToggled, this,
            [this](const QString& id) { model_.toggleFavorite(id); });
    connect(list_, &QWidget::customContextMenuRequested, this, &MacMemoriesListView::showContextMenu);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacMemoriesListView::updatePinnedHeaders);

    // The selection and the confirm flag are bound to this view's fields. The trash action itself
    // holds the model and the app state only, so it does not need the view once it has started.
    bulkTrash_ = new MacBulkTrashConfirmModifier(
        block, Binding<bool>::to(showBulkTrashConfirm_),
        {[this] { return selectedIds_; }, [this](QSet<QString> ids) { setSelectedIds(std::move(ids)); }},
        [model = &model_, appState = &inputs_.appState](QSet<QString> ids) -> QCoro::Task<void> {
            // One at a time, in the set's order: each removal and request ends before the next.
            for (const QString& id : ids) {
                auto trashing = trashMemoryAndItsTabs(*model, *appState, id);
                co_await std::move(trashing);
            }
        });
    return block;
}

std::vector<MemoryItem> MacMemoriesListView::filteredMemories(const std::vector<MemoryItem>& memories,
                                                              const MemoryCategory& category, bool showFavoritesOnly,
                                                              const QString& searchText)
{
    // One pass that copies only what it keeps: it runs on every keystroke.
    const MemoryListQuery query(searchText);
    // Keeps the order of the input. The static form takes its filters as arguments and reads no
    // view state, so the same input gives the same result.
    std::vector<MemoryItem> kept;
    for (const MemoryItem& item : memories) {
        // An empty category.type means all types. The type and favorite tests are cheap and run
        // before the text is searched.
        if ((category.type && item.type != *category.type) || (showFavoritesOnly && !item.isFavorite))
            continue;
        // One match is enough: a memory whose snippet contains the text stays even if its title
        // does not.
        if (!query.matches(item.title) && !query.matches(item.snippet))
            continue;
        kept.push_back(item);
    }
    return kept;
}

std::vector<MemoryItem> MacMemoriesListView::filteredMemories() const
{
    return filteredMemories(model_.memories(), category(), showFavoritesOnly_, searchText_);
}

QString MacMemoriesListView::emptyTitle(bool hasMemories, const MemoryCategory& category)
{
    // The checks go from general to narrow: an empty library wins over a filter, and a chosen type
    // wins over search and favorites. With memories present, a type chosen and a search typed, the
    // title names the type while the subtitle speaks of the search.
    if (!hasMemories)
        return QStringLiteral("No memories yet");
    if (category.type)
        return QStringLiteral("No ") + categoryName(category);
    return QStringLiteral("No matching memories");
}

QString MacMemoriesListView::emptySubtitle(bool hasMemories, bool showFavoritesOnly, const QString& searchText)
{
    if (!hasMemories)
        return QStringLiteral("Start capturing to build your memory.");
    // Text made of spaces alone does not count as a search here, so it leads to the last subtitle
    // unless the favorites filter is on.
    if (showFavoritesOnly || !isBlank(searchText))
        return QStringLiteral("Nothing matches your search.");
    return QStringLiteral("You have none of these yet.");
}

MemoryTabState* MacMemoriesListView::activeMemoryState() const
{
    const std::shared_ptr<MacTabSession> session = inputs_.appState.activeTabSession();
    // The pointer does not keep the session alive, because the local shared_ptr is released on
    // return. Callers have to check for null, which means that no tab session is active.
    return session ? &session->state<MemoryTabState>() : nullptr;
}

MemoryCategory MacMemoriesListView::category() const
{
    const MemoryTabState* tab = activeMemoryState();
    // With no active session the list shows every type.
    return tab ? tab->category() : MemoryCategory::all();
}

bool MacMemoriesListView::isLive(const MemoryItem& item) const
{
    const AccountState& account = inputs_.appState.account();
    // Both tests are needed: the recording flag alone does not tell which memory is live, and the
    // transcript id alone does not tell that recording is still running.
    return account.isRecording() && account.activeTranscriptId() == item.id;
}

std::optional<QString> MacMemoriesListView::currentMemoryId() const
{
    // While the recording tab is shown the highlight follows the transcript being recorded;
    // otherwise it follows the item of the active tab. No tab, or a tab without an item,
    // highlights nothing.
    if (inputs_.appState.isShowingRecordingTab())
        return inputs_.appState.account().activeTranscriptId();
    const std::optional<MacTab> tab = inputs_.appState.activeTab();
    return tab ? tab->itemId : std::nullopt;
}

MacMemoriesListView::Content MacMemoriesListView::content() const
{
    return content_->currentWidget() == skeleton_ ? Content::skeleton : Content::list;
}

void MacMemoriesListView::setSearchText(QString text)
{
    // The early return keeps a refresh that writes the same text back from starting another
    // rebuild.
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    // Replaced before the rebuild, because rows painted afterwards take their query from search_
    // while the filter reads searchText_; the two have to hold the same text.
    search_ = std::make_unique<MemoryListQuery>(searchText_);
    filterSet_->refresh();
    rebuild();
}

void MacMemoriesListView::setShowFavoritesOnly(bool on)
{
    if (on == showFavoritesOnly_)
        return;
    showFavoritesOnly_ = on;
    filterSet_->refresh();
    rebuild();
}

void MacMemoriesListView::setSelectedIds(QSet<QString> ids)
{
    selectedIds_ = std::move(ids);
    // Which rows exist does not depend on the selection, so a repaint is enough and the scroll
    // position and cached layout stay.
    list_->viewport()->update();
}

void MacMemoriesListView::watchActiveTab()
{
    MemoryTabState* tab = activeMemoryState();
    // Only a change of state object moves the connection. Connecting again for the same tab would
    // run rebuild twice for one category change.
    if (tab != watchedTab_) {
        if (watchedTab_)
            disconnect(watchedTab_, nullptr, this, nullptr);
        watchedTab_ = tab;
        if (tab)
            connect(tab, &MemoryTabState::categoryChanged, this, &MacMemoriesListView::rebuild);
    }
    // Runs even when the state object is the same, since a new active tab moves the highlight and
    // may bring another category.
    rebuild();
}

void MacMemoriesListView::rebuild()
{
    // shown_ and the rows come from the same filter result. clickMemory reads shown_ later, so the
    // two must be renewed together.
    shown_ = filteredMemories();
    rows_->setRows(listRows(shown_));
    // The menu gets the unfiltered memories, so its entries do not shrink with the search text or
    // the chosen category.
    categoryMenu_->setItems(model_.memories());
    refreshButton_->setLoading(model_.isLoading());
    // The pulse runs while a live row is shown, and repaints the list only then.
    if (std::any_of(shown_.begin(), shown_.end(), [this](const MemoryItem& item) { return isLive(item); }))
        pulse_->start();
    else
        pulse_->stop();
    updateContent();
    // Comes after setRows, because it walks the new rows and asks the view where they lie.
    updatePinnedHeaders();
}

std::vector<MemoriesListRow> MacMemoriesListView::listRows(const std::vector<MemoryItem>& filtered) const
{
    std::vector<MemoriesListRow> rows;
    std::vector<MacPinnedGroupHeader::Group> groups;
    // Groups depend on the clock and the system time zone, so the same memories can fall into
    // other sections on a later rebuild. Two groups of 3 and 2 memories give 7 rows: a header at
    // 0, memories at 1 to 3, a header at 4, memories at 5 and 6.
    for (MemoryRecencyGroup& group : MemoryRecencyGroup::groups(filtered, inputs_.clock->now(), QTimeZone::systemTimeZone())) {
        const int count = int(group.items.size());
        rows.push_back(MemoriesSectionRow{group.id, group.title, count});
        groups.push_back({group.id, group.title, count});
        // The groups are this loop's own temporaries, so their memories can be moved into the
        // rows; title and count were copied before.
        for (MemoryItem& item : group.items)
            rows.push_back(std::move(item));
    }
    // While loading, an empty result gets no row at all, so the list does not claim to be empty
    // before the answer is there.
    if (filtered.empty() && !model_.isLoading()) {
        const bool hasMemories = !model_.memories().empty();
        rows.push_back(MemoriesEmptyRow{emptyTitle(hasMemories, category()),
                                        emptySubtitle(hasMemories, showFavoritesOnly_, searchText_)});
    }
    // The pinned header learns its groups here, under the same ids that updatePinnedHeaders uses
    // for the positions; both have to come from one grouping.
    pinned_->setGroups(std::move(groups));
    return rows;
}

void MacMemoriesListView::updateContent()
{
    // The skeleton is for a load with nothing to show yet. A refresh with memories present keeps
    // the list on screen.
    QWidget* target = model_.isLoading() && model_.memories().empty() ? skeleton_ : listBlock_;
    // Rebuilds are frequent; without this return each one would start the fade again.
    if (target == content_->currentWidget())
        return;
    content_->setCurrentWidget(target);
    // The list fades in over the skeleton it replaces.
    if (target == listBlock_) {
        // The first call sets the opacity to 0 with no duration, so the second has a defined
        // start.
        fade::to(listBlock_, 0, 0);
        fade::to(listBlock_, 1, memoriesListFadeMs);
    }
}

void MacMemoriesListView::updatePinnedHeaders()
{
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const QModelIndex index = rows_->index(row);
        if (rows_->kind(index) != MacMemoriesListModel::Kind::section)
            continue;
        // visualRect is in viewport coordinates: a header scrolled 40 pixels past the top edge has
        // top -40. cardRect leaves the top unchanged.
        const QRect frame = MacMemoriesListDelegate::cardRect(list_->visualRect(index));
        const auto& header = std::get<MemoriesSectionRow>(rows_->row(index));
        // Row 0 has 8 pixels of room above its content, the same amount the delegate adds in
        // sizeHint and skips in paint. If one changes, this has to follow.
        pinnedHeaders_->setTop(header.id, frame.top() + (row == 0 ? 8 : 0));
        pinnedHeaders_->setHeight(MacSectionHeader::rowHeight());
    }
    // Inset by 8 on both sides like the cards: a viewport 400 wide gives a header 384 wide at x 8.
    pinned_->setGeometry(8, 0, list_->viewport()->width() - 16, pinned_->sizeHint().height());
    pinned_->raise();
}

void MacMemoriesListView::applyColors()
{
    QPalette pane = palette();
    pane.setColor(QPalette::Window, Palette::panelBackground());
    setPalette(pane);
    setAutoFillBackground(true);
    QPalette colors = list_->viewport()->palette();
    colors.setColor(QPalette::Base, Palette::panelBackground());
    list_->viewport()->setPalette(colors);
    list_->viewport()->update();
}

bool MacMemoriesListView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only listens: the event is still passed on to the base class and so reaches the
    // viewport. The delegate gets the new width before the headers are placed.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize) {
        delegate_->setRowWidth(list_->viewport()->width());
        updatePinnedHeaders();
    }
    return QWidget::eventFilter(watched, event);
}

// The view appears: the model gets the account's client, and the database once there is one.
void MacMemoriesListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The provider may be an empty function, in which case the model is given a null client.
    model_.setApiClient(inputs_.apiClient ? inputs_.apiClient() : nullptr);
    watchDatabase();
    // Clearing the key makes the call below go through even if the database state is the same as
    // when the view was last shown.
    databaseKey_.reset();
    wireDatabase();
}

std::shared_ptr<ShapeSyncManager> MacMemoriesListView::shapeSyncManager() const
{
    return inputs_.shapeSyncManager ? inputs_.shapeSyncManager() : nullptr;
}

void MacMemoriesListView::watchDatabase()
{
    // Drops the connection from an earlier show; otherwise each showing would add one more and
    // wireDatabase would run several times per change.
    disconnect(databaseWatch_);
    if (const std::shared_ptr<ShapeSyncManager> sync = shapeSyncManager())
        databaseWatch_ = connect(sync.get(), &ShapeSyncManager::databaseChanged, this, &MacMemoriesListView::wireDatabase);
}

// Runs when the view appears and again whenever the database comes or goes.
void MacMemoriesListView::wireDatabase()
{
    const std::shared_ptr<ShapeSyncManager> sync = shapeSyncManager();
    const bool hasDb = sync && sync->database();
    // An empty optional equals neither true nor false, so the first call after a reset passes.
    // After that a repeated state returns here: false, false, true runs the rest for the first and
    // third call.
    if (databaseKey_ == hasDb)
        return;
    databaseKey_ = hasDb;
    logWiring(QStringLiteral("task(id:) fired \u2014 hasDb=%1, observationTask already running=%2 items")
                  .arg(hasDb ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(model_.memories().size()));
    if (!hasDb) {
        logWiring(QStringLiteral("task(id:) \u2014 database is nil, skipping startObserving"));
        return;
    }
    // The database is handed over before observing starts, so the observation does not begin on an
    // earlier one.
    model_.setDatabase(sync->database());
    logWiring(QStringLiteral("calling startObserving()"));
    model_.startObserving();
}

std::optional<MemoryItem> MacMemoriesListView::memory(const QString& id) const
{
    // Searches the whole model, not the filtered rows, and returns a copy that stays usable when
    // the model's list changes.
    for (const MemoryItem& item : model_.memories())
        if (item.id == id)
            return item;
    return std::nullopt;
}

void MacMemoriesListView::openMemory(const MemoryItem& item)
{
    inputs_.appState.open(MacSection::memories, item.id, item.title, MacViewHint::default_);
}

void MacMemoriesListView::clickMemory(QString memoryId, Qt::KeyboardModifiers modifiers)
{
    const std::optional<MemoryItem> item = memory(memoryId);
    // The memory may have left the model since the row was drawn; the click then does nothing.
    if (!item)
        return;
    // A row object made for this one click. Its entries come from shown_, so the click works with
    // the memories the filters let through, and the selection goes back through setSelectedIds,
    // which repaints.
    MacMultiSelectRow row(memoryId, {[this] { return selectedIds_; }, [this](QSet<QString> ids) { setSelectedIds(std::move(ids)); }},
                          MacMultiSelectRow::entries(shown_), currentMemoryId(), {},
                          {.onOpen = [this, item = *item] { openMemory(item); }});
    row.handleClick(modifiers);
}

void MacMemoriesListView::setWorkspace(const QString& id, std::optional<QString> workspaceId)
{
    // The shared model outlives the pane; a failed move is the model's to ignore.
    detach([model = &model_, id, workspaceId]() -> QCoro::Task<void> {
        // Captures are const in a lambda that is not mutable, so each is copied into a local that
        // can be moved from.
        QString memoryId = id;
        std::optional<QString> target = workspaceId;
        co_await model->moveToWorkspace(std::move(memoryId), std::move(target));
    }, QStringLiteral("MacMemoriesListView"));
}

void MacMemoriesListView::buildContextMenu(QString memoryId, QMenu& menu)
{
    const std::optional<MemoryItem> item = memory(memoryId);
    if (!item)
        return;
    MacMultiSelectRow::Callbacks callbacks{
        .onOpen = {},
        .onToggleFavorite = [this](const QString& id) { model_.toggleFavorite(id); },
        .onSetWorkspace = [this](const QString& id, const std::optional<QString>& workspace) { setWorkspace(id, workspace); },
        .onTrashConfirm = [this] {
            // The flag is set first: the modifier sees it through its binding when refresh runs.
            showBulkTrashConfirm_ = true;
            bulkTrash_->refresh();
        },
        .singleContextMenu = [this, item = *item](QMenu& single) { fillMemoryMenu(item, single); }};
    // The bulk menu counts every selected memory, also those the filters hide now.
    std::vector<MacMultiSelectRow::Entry> entries;
    for (const MemoryItem& each : model_.memories())
        entries.push_back({each.id, each.isFavorite});
    // Built for this one call, like the row in clickMemory, but with workspaces and callbacks for
    // the menu. The callbacks capture this and a copy of the memory, so they do not refer to the
    // locals here.
    const MacMultiSelectRow row(memoryId, {[this] { return selectedIds_; }, [this](QSet<QString> ids) { setSelectedIds(std::move(ids)); }},
                                std::move(entries), currentMemoryId(), HomeViewModel::shared(inputs_.appState).workspaces(),
                                std::move(callbacks));
    row.buildContextMenu(menu);
}

void MacMemoriesListView::fillMemoryMenu(const MemoryItem& item, QMenu& menu)
{
    AppState& state = inputs_.appState;
    // Builds an item and gives it a fixed object name, by which it can be found whatever language
    // its title is in. It borrows the menu by reference and is used only inside this method.
    const auto add = [&menu](const QString& title, const QString& symbol, const char* name, bool destructive = false) {
        QAction* action = MacMenuItemLabel{title, symbol, destructive}.addTo(menu);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // The handlers copy the memory, so a model change while the menu is open does not leave them
    // with a dangling reference; they act on the title and id as they were when the menu was
    // filled.
    connect(add(tr("Open in New Tab"), QStringLiteral("plus.rectangle.on.rectangle"), "memory-open-in-new-tab"),
            &QAction::triggered, this, [&state, item] { state.openTab(MacSection::memories, item.id, item.title, MacViewHint::default_); });
    menu.addSeparator();
    if (item.type != MemoryType::textNote) {
        connect(add(tr("Regenerate Summary"), QStringLiteral("sparkles"), "memory-regenerate-summary"), &QAction::triggered,
                this, [&state, item] { state.openMemory(item.id, AppState::MacMemoryAction::regenerateSummary, item.title); });
        connect(add(tr("Retranscribe"), QStringLiteral("waveform"), "memory-retranscribe"), &QAction::triggered, this,
                [&state, item] { state.openMemory(item.id, AppState::MacMemoryAction::retranscribe, item.title); });
        // This separator belongs to the branch, so a text note, which gets neither of the two
        // items, does not end up with two separators in a row.
        menu.addSeparator();
    }
    // Both forms share one object name; the title and symbol alone tell the state the memory had
    // when the menu was filled.
    connect(item.isFavorite ? add(tr("Unfavorite"), QStringLiteral("star.slash"), "memory-favorite")
                            : add(tr("Favorite"), QStringLiteral("star"), "memory-favorite"),
            &QAction::triggered, this, [this, id = item.id] { model_.toggleFavorite(id); });
    connect(add(tr("Rename..."), QStringLiteral("pencil"), "memory-rename"), &QAction::triggered, this,
            [this, item] { beginRename(item); });
    MacWorkspaceSubmenu{HomeViewModel::shared(state).workspaces(), item.workspaceId,
                        [this, id = item.id](std::optional<QString> workspace) { setWorkspace(id, std::move(workspace)); }}
        .addTo(menu);
    connect(add(tr("Copy Link"), QStringLiteral("link"), "memory-copy-link"), &QAction::triggered, this,
            [id = item.id] { copyAppLink(QStringLiteral("memories"), id); });
    const std::shared_ptr<ShapeSyncManager> sync = shapeSyncManager();
    // Without a sync manager the share items get a null database.
    MacMemoryShareMenuItems{item.id, sync ? sync->database() : nullptr}.addSubmenuTo(menu, this);
    menu.addSeparator();
    connect(add(tr("Trash"), QStringLiteral("trash"), "memory-trash", true), &QAction::triggered, this, [this, item] {
        // The target has to be set before presentTrash, which returns at once without one.
        trashTarget_ = item;
        presentTrash();
    });
}

void MacMemoriesListView::showContextMenu(const QPoint& position)
{
    // For a scroll area the requested position is in viewport coordinates, which is what indexAt
    // expects and why the menu is placed through the viewport below.
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid() || rows_->kind(index) != MacMemoriesListModel::Kind::memory)
        return;
    QMenu menu;
    buildContextMenu(rows_->memory(index).id, menu);
    // The menu lives on the stack, so a receiver may use or change it during this signal and while
    // it is open, but must not keep the pointer.
    emit contextMenuReady(&menu);
    // The menu stays empty if the memory was gone from the model, and an empty menu is not opened.
    if (!menu.isEmpty())
        menu.exec(list_->viewport()->mapToGlobal(position));
}

void MacMemoriesListView::beginRename(const MemoryItem& item)
{
    // Text and target are both set before the dialog is made: the dialog starts with the text, and
    // accepting it needs the target.
    renameText_ = item.title;
    renameTarget_ = item;
    presentRename();
}

void MacMemoriesListView::presentRename()
{
    QLabel* message = Labels::plainText(QStringLiteral("memory-rename-message"), Fonts::system(13), nullptr);
    message->setText(tr("Enter a new name for this memory."));
    QDialog* dialog = makeNameEditDialog(
        this,
        {QStringLiteral("memory-rename-dialog"), QStringLiteral("memory-rename-title"), QStringLiteral("memory-rename")},
        tr("Rename Memory"), message, renameText_, tr("Title"), [this](const QString& text) { renameText_ = text; });
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // A late finish of an older dialog must not rename with, or clear, the target that a newer
        // dialog is using.
        if (renameDialog_ != dialog)
            return;
        // The text goes as typed: an empty or unchanged name is the model's to take.
        if (result == QDialog::Accepted && renameTarget_)
            model_.rename(renameTarget_->id, renameText_);
        // Cleared on cancel as well, so no target outlives its dialog.
        renameTarget_.reset();
    });
    // Stored before the dialog opens, since the handler above compares against it.
    renameDialog_ = dialog;
    dialog->open();
}

void MacMemoriesListView::presentTrash()
{
    if (!trashTarget_)
        return;
    auto* dialog = new QMessageBox(QMessageBox::Warning, tr("Move to Trash?"), tr("Move to Trash?"), QMessageBox::NoButton, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("memory-trash-confirm"));
    // The title is the user's text; as plain text, any markup in it is shown literally.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(u'"' + trashTarget_->title + QStringLiteral("\" will be moved to the trash."));
    QPushButton* trash = dialog->addButton(tr("Trash"), QMessageBox::DestructiveRole);
    trash->setObjectName(QStringLiteral("memory-trash-confirm-trash"));
    QPushButton* cancel = dialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("memory-trash-confirm-cancel"));
    // Return and Escape both lead to Cancel, so trashing takes a deliberate choice of the other
    // button.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, dialog, trash](QAbstractButton* button) {
        if (trashDialog_ != dialog)
            return;
        // The id is copied into the task before the target is cleared below, and the task holds no
        // pointer to this view, so it can finish after the dialog and the pane are gone.
        if (button == trash && trashTarget_)
            detach([model = &model_, appState = &inputs_.appState, id = trashTarget_->id] {
                return trashMemoryAndItsTabs(*model, *appState, id);
            }, QStringLiteral("MacMemoriesListView"));
        trashTarget_.reset();
    });
    // Covers a dialog that closes without a button click. After a click the target may be cleared
    // already, and a second reset does no harm.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (trashDialog_ == dialog)
            trashTarget_.reset();
    });
    // Both handlers compare with this pointer, so it has to be set before the dialog can be
    // answered.
    trashDialog_ = dialog;
    dialog->open();
}

} // namespace keldra
