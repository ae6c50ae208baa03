/*
 * Shows the work list under its header, scope menu and filters, or a skeleton while there is
 * nothing to show yet. Changes of the model, the active tab, the filters and the folded rows all
 * end in rebuild, which turns the current snapshot into a list of keys and one entry per key. The
 * lazy column then asks makeEntry for the widget of a key, so a row that must look different needs
 * a different key. The scope lives in the tab's state, while search text, favourites and folded
 * rows belong to this view. The sweep for active runs starts when the view is shown and stops when
 * it is hidden.
 */
#include "work/views/MacWorkListView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "launcher/LauncherController.h"
#include "platform/BootClock.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/LazyColumn.h"
#include "ui/Labels.h"
#include "ui/MacListEmptyState.h"
#include "ui/MacListNavHeader.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacPinnedGroupHeader.h"
#include "ui/MacPinnedHeaders.h"
#include "ui/MacSectionHeader.h"
#include "ui/MacSkeletonList.h"
#include "ui/Palette.h"
#include "work/MacWorkMenuState.h"
#include "work/OpenWork.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/WorkTabState.h"
#include "work/views/MacWorkCard.h"
#include "work/views/MacWorkMenuDialogs.h"
#include "work/views/MacWorkScopeMenu.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace keldra {

namespace {

constexpr int fadeMs = 200;
constexpr int emptyStateMargin = 40;
constexpr int emptyStateSpacing = 8;
constexpr int createNewTopSpace = 4;

// The empty state's symbol, title and message, painted as the list's only row.
class WorkEmptyText : public QWidget {
public:
    WorkEmptyText(MacListEmptyState state, QWidget* parent) : QWidget(parent), state_(std::move(state))
    {
        setObjectName(QStringLiteral("work-empty-state"));
        setAccessibleName(state_.title);
        setAccessibleDescription(state_.subtitle);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Layouts ask this before they use heightForWidth; the size policy set above does not announce
    // it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return state_.height(width); }
    // The height is measured at the same 240 the hint gives as width, so the two belong together.
    QSize sizeHint() const override { return {240, state_.height(240)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        state_.paint(painter, rect());
    }

private:
    MacListEmptyState state_;
};

// The open document when it is one of the item's: only then does the card draw it otherwise.
std::optional<QString> shownDocument(const WorkListItem& item, const std::optional<QString>& openId)
{
    // A card that does not hold the open document gets none here, so opening a document elsewhere
    // leaves its ShownRow as it was. With children a and b, an open b gives b and an open x gives
    // nothing.
    const std::vector<WorkAsset>& children = item.row.children;
    if (openId && std::any_of(children.begin(), children.end(), [&](const WorkAsset& child) { return child.id == *openId; }))
        return openId;
    return std::nullopt;
}

} // namespace

// What a key in the column stands for. A card's entry keeps the item and flags as they were at the
// rebuild, so a row built later, on scrolling, matches the key it is built for.
struct MacWorkListView::Entry {
    struct Header {
        WorkSection section;
        int count;
    };
    struct Card {
        WorkListItem item;
        bool isSelected;
        bool isExpanded;
    };
    struct Empty {
        WorkListEmptyState state;
    };
    std::variant<Header, Card, Empty> value;
};

// Supplies the sweep with the API client, the system clock and a sleep that a stop token can end;
// the other constructor takes these from its caller.
MacWorkListView::MacWorkListView(const MacViewEnvironment& env, QWidget* parent)
    : MacWorkListView(env,
                      {[env] { return env.apiClient(); }, &Clock::system(),
                       [](std::chrono::milliseconds pause, std::stop_token stop) { return BootClock::sleep(pause, stop); }},
                      parent)
{
}

MacWorkListView::MacWorkListView(const MacViewEnvironment& env, WorkRunSweepTask::Services sweep, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , menuState_(new MacWorkMenuState(this))
    , sweep_(new WorkRunSweepTask(std::move(sweep), [this] {
        // Asks for the model on each call, so the sweep follows a model that has been replaced.
        // Without a model there are no active runs.
        const WorkListViewModel* current = model();
        return current && workListHasActiveNotebookRuns(current->snapshot().items);
    }, this))
{
    setObjectName(QStringLiteral("work-list-view"));
    dialogs_ = new MacWorkMenuDialogs(*this, *menuState_, [this] { return actions(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new MacListNavHeader(tr("Work"), nullptr, this);
    header->setObjectName(QStringLiteral("work-header"));
    layout->addWidget(header);
    content_ = new QStackedWidget(this);
    skeleton_ = new MacSkeletonList(5, content_);
    listBlock_ = makeListBlock();
    // The first page added to a stacked widget becomes the current one, so the view starts on the
    // skeleton.
    content_->addWidget(skeleton_);
    content_->addWidget(listBlock_);
    layout->addWidget(content_, 1);

    // The new model is watched before the rebuild, so that its later changes are not missed.
    connect(&SharedWorkList::of(env_.appState), &SharedWorkList::modelChanged, this, [this] {
        watchModel();
        rebuild();
    });
    // Another active tab brings another scope state, so this goes through watchTab, which moves
    // the connection and then rebuilds.
    connect(&env_.appState, &AppState::activeTabIdChanged, this, &MacWorkListView::watchTab);
    connect(&env_.appState, &AppState::tabsChanged, this, &MacWorkListView::rebuild);
    // Comes last because watchTab does the first rebuild, which needs the column, the scope menu
    // and the pinned header in place.
    watchModel();
    watchTab();
}

MacWorkListView::~MacWorkListView() = default;

QWidget* MacWorkListView::makeListBlock()
{
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menu and the filter set are given functions to read and write values, so the tab and
    // filter_ stay the only holders of them.
    scopeMenu_ = new MacWorkScopeMenu({[this] { return scope(); }, [this](WorkScope chosen) { setScope(chosen); }});
    filterSet_ = new MacNavFilterSet({.searchText = {[this] { return filter_.searchText; },
                                                     [this](QString text) { setSearchText(std::move(text)); }},
                                      .searchPlaceholder = QStringLiteral("Search work..."),
                                      .showFavoritesOnly = {[this] { return filter_.favoritesOnly; },
                                                            [this](bool on) { setShowFavoritesOnly(on); }},
                                      .showFavoritesFilter = true,
                                      .leading = scopeMenu_},
                                     block);
    layout->addWidget(filterSet_);
    auto* divider = new QFrame(block);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // A plain line draws in the text colour; the list wants the faint separator instead.
    auto paintDivider = [divider] {
        QPalette colors = divider->palette();
        colors.setColor(QPalette::WindowText, Palette::separator());
        divider->setPalette(colors);
    };
    // Coloured once now and again on each change of appearance, as the palette keeps the colour it
    // was given.
    paintDivider();
    connect(&Appearance::shared(), &Appearance::changed, divider, paintDivider);
    layout->addWidget(divider);
    column_ = new LazyColumn([this](const QString& key, QWidget* parent) { return makeEntry(key, parent); }, block);
    column_->setObjectName(QStringLiteral("work-list"));
    column_->setSpacing(8);
    // No margin under the last card: the list ends flush with the pane.
    column_->setColumnMargins(QMargins(8, 8, 8, 0));
    layout->addWidget(column_, 1);
    pinnedHeaders_ = new MacPinnedHeaders(this);
    // A child of the viewport, so it lies over the rows and takes its position in viewport
    // coordinates.
    pinned_ = new MacPinnedGroupHeader({}, *pinnedHeaders_, column_->viewport());
    // Scrolling, a header row that moves or resizes, and a new width can each shift the headers,
    // so each leads to a new measurement. Frame changes of card rows are passed over.
    connect(column_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacWorkListView::updatePinnedHeaders);
    connect(column_, &LazyColumn::rowFrameChanged, this, [this](const QString& key) {
        if (headerKeys_.count(key))
            updatePinnedHeaders();
    });
    connect(column_, &LazyColumn::viewportWidthChanged, this, &MacWorkListView::updatePinnedHeaders);
    return block;
}

// Null while the shared list has no model. The pointer is not owned here; callers ask again
// instead of keeping it.
WorkListViewModel* MacWorkListView::model() const
{
    return SharedWorkList::of(env_.appState).model().get();
}

void MacWorkListView::watchModel()
{
    // Dropping the old connections first keeps one of each kind, however often this runs. On the
    // first call there are none, and disconnecting then does no harm.
    disconnect(modelWatch_);
    disconnect(loadingWatch_);
    if (WorkListViewModel* current = model()) {
        modelWatch_ = connect(current, &WorkListViewModel::snapshotChanged, this, &MacWorkListView::rebuild);
        loadingWatch_ = connect(current, &WorkListViewModel::isLoadingChanged, this, &MacWorkListView::rebuild);
    }
}

// The state belongs to the tab's session and is only borrowed; null when no tab session is active.
WorkTabState* MacWorkListView::tabState() const
{
    const std::shared_ptr<MacTabSession> session = env_.appState.activeTabSession();
    return session ? &session->state<WorkTabState>() : nullptr;
}

void MacWorkListView::watchTab()
{
    WorkTabState* tab = tabState();
    // The scope connection moves only when the tab state is another one, so that a repeated call
    // does not connect twice.
    if (tab != watchedTab_) {
        if (watchedTab_)
            disconnect(watchedTab_, nullptr, this, nullptr);
        watchedTab_ = tab;
        if (tab)
            connect(tab, &WorkTabState::scopeChanged, this, &MacWorkListView::rebuild);
    }
    // Runs even when the state is the same, as the selection and the open document also depend on
    // the active tab.
    rebuild();
}

WorkScope MacWorkListView::scope() const
{
    const WorkTabState* tab = tabState();
    return tab ? tab->scope() : WorkScope::all;
}

void MacWorkListView::setScope(WorkScope chosen)
{
    // No rebuild is called here: it comes through the scopeChanged connection made in watchTab.
    // Without a tab the choice is dropped and scope() stays at all.
    if (WorkTabState* tab = tabState())
        tab->setScope(chosen);
}

void MacWorkListView::setSearchText(QString text)
{
    if (text == filter_.searchText)
        return;
    // Stored before the refresh, because the filter set reads the text back through the function
    // it was given.
    filter_.searchText = std::move(text);
    filterSet_->refresh();
    rebuild();
}

void MacWorkListView::setShowFavoritesOnly(bool on)
{
    if (on == filter_.favoritesOnly)
        return;
    filter_.favoritesOnly = on;
    filterSet_->refresh();
    rebuild();
}

std::vector<WorkListSection> MacWorkListView::visibleSections() const
{
    const WorkListViewModel* current = model();
    if (!current)
        return {};
    // The tab holds the scope, so a copy of the filter takes it on just before use and filter_
    // itself is left alone.
    WorkListFilter filter = filter_;
    filter.scope = scope();
    return filter.visibleSections(current->snapshot());
}

// A row of the work item kind is matched by its thread in a read tab. Other rows are matched by
// finding the item that holds the tab's asset, or its task, and comparing row ids.
bool MacWorkListView::isSelected(const WorkListItem& item) const
{
    const std::optional<MacTab> tab = env_.appState.activeTab();
    if (!tab)
        return false;
    const WorkRow& row = item.row;
    if (row.kind == WorkRow::Kind::workItem) {
        const std::optional<QString> shown =
            env_.appState.isShowingRecordingTab() ? env_.account.activeTranscriptId() : tab->itemId;
        // The check of shown matters: two empty optionals compare equal, so without it every row
        // that has no thread would count as selected when the tab shows no item.
        return tab->section == MacSection::read && shown && row.threadId == shown;
    }
    if (!tab->itemId || !model())
        return false;
    const std::vector<WorkListItem>& items = model()->snapshot().items;
    std::optional<WorkListItem> selected;
    if (tab->section == MacSection::write)
        selected = workListItemContainingAsset(*tab->itemId, items);
    else if (tab->section == MacSection::tasks)
        selected = workListItemForTaskID(*tab->itemId, items);
    return selected && selected->row.id == row.id;
}

// Works out the whole list anew and lets the keys decide what is redrawn. Rows that look the same
// keep their key; entries are complete before the column hears of them.
void MacWorkListView::rebuild()
{
    if (!column_)
        return;
    scopeMenu_->refreshLabel();
    const WorkListViewModel* current = model();
    // Only a first load shows the skeleton; a reload with items at hand leaves the list in view.
    const bool loading = !current || (current->isLoading() && current->snapshot().items.empty());
    QWidget* target = loading ? skeleton_ : listBlock_;
    // Acts only on a real switch, or each rebuild would start the fade again.
    if (target != content_->currentWidget()) {
        content_->setCurrentWidget(target);
        if (target == listBlock_) {
            // Goes to transparent at once, so that the fade after it has somewhere to start from.
            fade::to(listBlock_, 0, 0);
            fade::to(listBlock_, 1, fadeMs);
        }
    }
    // The entries and keys of the last rebuild stay as they are behind the skeleton.
    if (!current)
        return;
    const WorkScope currentScope = scope();
    const std::map<WorkScope, int> counts = current->snapshot().countsByScope();
    scopeMenu_->setCounts(counts);
    std::map<QString, std::shared_ptr<Entry>> entries;
    std::map<QString, ShownRow> shown;
    QStringList keys;
    std::vector<MacPinnedGroupHeader::Group> groups;
    headerKeys_.clear();
    const std::vector<WorkListSection> sections = visibleSections();
    const std::optional<QString> openId = MacWorkCard::openDocumentId(env_.appState);
    for (const WorkListSection& section : sections) {
        if (currentScope == WorkScope::all) {
            // The count is part of the key, so a section going from 5 to 6 items gets a new header
            // row, as in section:2:5 and section:2:6.
            const QString key = QStringLiteral("section:%1:%2").arg(int(section.section)).arg(section.items.size());
            entries[key] = std::make_shared<Entry>(Entry{Entry::Header{section.section, int(section.items.size())}});
            keys << key;
            // The group's id leaves the count out, so it stays the same for the pinned header
            // while the row's key changes.
            const QString group = QString::number(int(section.section));
            groups.push_back({group, workSectionLabel(section.section), int(section.items.size())});
            headerKeys_[key] = group;
        }
        for (const WorkListItem& item : section.items) {
            // Only folded rows are remembered, so a row not seen before comes expanded. The
            // generation is a placeholder until the lines below set it.
            ShownRow row{item, isSelected(item), !collapsedRows_.contains(item.row.id), shownDocument(item, openId), 0};
            const auto before = shownRows_.find(item.row.id);
            // A row drawn as before keeps its generation and thus its key; any other takes the
            // next number. If row abc had 7 and the counter stands at 12, it stays abc#7 when
            // alike and becomes abc#13 when not. The counter is shared by all rows and only rises,
            // so an old key does not return with another look.
            row.generation = before != shownRows_.end() && before->second.showsAlike(row) ? before->second.generation
                                                                                          : ++generation_;
            const QString key = row.key();
            entries[key] = std::make_shared<Entry>(Entry{Entry::Card{item, row.isSelected, row.isExpanded}});
            keys << key;
            shown[item.row.id] = std::move(row);
        }
    }
    if (sections.empty()) {
        WorkListFilter filter = filter_;
        filter.scope = currentScope;
        const auto count = counts.find(currentScope);
        // The count is that of the scope before search and favourites are applied; a scope missing
        // from the map counts as 0.
        const WorkListEmptyState state = WorkListEmptyState::of(filter, count == counts.end() ? 0 : count->second);
        // Everything the empty state draws is in its key, so that a state that looks otherwise is made anew.
        const QString key = QStringLiteral("empty:%1:%2:%3:%4")
                                .arg(state.symbol, state.title, state.message)
                                .arg(state.offersCreateNew);
        entries[key] = std::make_shared<Entry>(Entry{Entry::Empty{state}});
        keys << key;
    }
    // Both maps must be in place before setKeys, since makeEntry looks the new keys up in
    // entries_.
    entries_ = std::move(entries);
    shownRows_ = std::move(shown);
    column_->setKeys(keys);
    pinned_->setGroups(std::move(groups));
    updatePinnedHeaders();
    // A change of whether runs are active looks again at once.
    const bool hasActiveRuns = workListHasActiveNotebookRuns(current->snapshot().items);
    // The first rebuild has nothing to compare with and starts no sweep, nor does a view that is
    // not visible; showEvent does that for them.
    if (hadActiveRuns_ && *hadActiveRuns_ != hasActiveRuns && isVisible())
        sweep_->start();
    hadActiveRuns_ = hasActiveRuns;
}

QWidget* MacWorkListView::makeEntry(const QString& key, QWidget* parent)
{
    const auto found = entries_.find(key);
    // A key without an entry still gets a widget, an empty one, so the column is never handed
    // null.
    if (found == entries_.end())
        return new QWidget(parent);
    const Entry& entry = *found->second;
    if (const auto* header = std::get_if<Entry::Header>(&entry.value))
        return new MacSectionHeader(workSectionLabel(header->section), header->count, parent);
    if (const auto* card = std::get_if<Entry::Card>(&entry.value))
        return makeCard(card->item, card->isSelected, card->isExpanded, parent);
    return makeEmptyState(parent);
}

MacWorkCard* MacWorkListView::makeCard(const WorkListItem& item, bool selected, bool expanded, QWidget* parent)
{
    // Copied because the toggle function outlives this call, while the item is only a reference.
    const QString rowId = item.row.id;
    auto open = [appState = &env_.appState](const WorkTarget& target) { openWork(target, *appState); };
    auto toggleFavorite = [this, target = WorkTarget{item, std::nullopt}] {
        if (const std::optional<WorkActions> services = actions())
            menuState_->run([services = *services, target] { return services.toggleFavorite(target); });
    };
    // The toggle passes on the state this card was drawn with, so a second click on the same card
    // asks for the same change and does not undo the first.
    auto* card = new MacWorkCard(
        &env_.appState, item, selected, expanded, [this, rowId, expanded] { toggle(rowId, expanded); },
        std::move(toggleFavorite), open,
        [this](QMenu& menu, const WorkTarget& target) {
            MacWorkMenuItems::fill(menu, target, *menuState_,
                                   {&env_.appState, MacContainerOrigin::workList(), [this] { return actions(); }});
        },
        parent);
    // True only for the row just toggled and only until the event loop runs again, so cards made
    // later, by scrolling for instance, appear without the fold.
    if (toggledRow_ == rowId)
        card->foldFromPreviousState();
    return card;
}

QWidget* MacWorkListView::makeEmptyState(QWidget* parent)
{
    WorkListFilter filter = filter_;
    filter.scope = scope();
    const std::map<WorkScope, int> counts = model() ? model()->snapshot().countsByScope() : std::map<WorkScope, int>{};
    const auto count = counts.find(filter.scope);
    const WorkListEmptyState state = WorkListEmptyState::of(filter, count == counts.end() ? 0 : count->second);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    // The text keeps 40 above itself, and below itself unless the button follows; the button
    // stands the column's 8 plus 4 of its own under the message, 40 above the end.
    column->setContentsMargins(0, 0, 0, state.offersCreateNew ? emptyStateMargin : 0);
    // The column holds at most the text and the button, so this single gap of 8 + 4 = 12 is the
    // one between them.
    column->setSpacing(emptyStateSpacing + createNewTopSpace);
    column->addWidget(new WorkEmptyText({state.symbol, state.title, state.message, !state.offersCreateNew,
                                         MacListEmptyState::SymbolTone::muted},
                                        box));
    if (state.offersCreateNew) {
        QPushButton* create = Labels::plainButton(QStringLiteral("work-create-new"), QStringLiteral("Create New"),
                                                  Fonts::system(13), box);
        create->setAccessibleName(QStringLiteral("Create New"));
        connect(create, &QPushButton::clicked, this, [this] {
            // Without a launcher the button is still shown but a click does nothing.
            if (env_.launcher)
                env_.launcher->present(LauncherMode::create);
        });
        column->addWidget(create, 0, Qt::AlignHCenter);
    }
    return box;
}

void MacWorkListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again (the Work section chosen again), the screen sweeps as a new one would; a window
    // coming back from the taskbar keeps the minute.
    if (event->spontaneous())
        sweep_->start();
    else
        sweep_->startAfresh();
}

void MacWorkListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops for every kind of hiding, so no sweep runs on while the list is out of sight;
    // showEvent picks it up again.
    sweep_->stop();
}

void MacWorkListView::updatePinnedHeaders()
{
    MacPinnedHeaders::Tops tops;
    // A header whose row has no widget at the moment is left out. One scrolled 20 past the top
    // edge reports -20.
    for (const auto& [key, group] : headerKeys_)
        if (QWidget* header = column_->row(key))
            tops[group] = header->mapTo(column_->viewport(), QPoint()).y();
    pinnedHeaders_->setTops(std::move(tops));
    pinnedHeaders_->setHeight(MacSectionHeader::rowHeight());
    // The 8 at the left and the 16 off the width repeat the column's side margins, so the pinned
    // header lines up with the rows: in a viewport of 400 it spans 8 to 392.
    pinned_->setGeometry(8, 0, column_->viewport()->width() - 16, pinned_->sizeHint().height());
    // Widgets created later are stacked above earlier ones, so it is lifted over rows made since
    // the last call.
    pinned_->raise();
}

void MacWorkListView::toggle(const QString& rowId, bool wasExpanded)
{
    // The new state follows from what the card showed, not from the set, so calling this twice
    // with the same value leaves the set the same.
    if (wasExpanded)
        collapsedRows_.insert(rowId);
    else
        collapsedRows_.remove(rowId);
    // The cards this rebuild makes fold from the state before; later ones are drawn where it ended.
    toggledRow_ = rowId;
    rebuild();
    // Cleared from the event loop and not right here, so that cards the column makes shortly after
    // the rebuild, in the same pass, still fold.
    QTimer::singleShot(0, this, [this] { toggledRow_.reset(); });
}

std::optional<WorkActions> MacWorkListView::actions() const
{
    return workActions(env_);
}

// Null for a row that is not in the current list and also for one whose card the column has not
// built.
MacWorkCard* MacWorkListView::card(const QString& rowId) const
{
    const auto shown = shownRows_.find(rowId);
    if (shown == shownRows_.end())
        return nullptr;
    return qobject_cast<MacWorkCard*>(column_->row(shown->second.key()));
}

QString MacWorkListView::ShownRow::key() const
{
    // Row abc at generation 7 gives row:abc#7; the prefix keeps card keys apart from those of
    // headers and the empty state.
    return QStringLiteral("row:") + item.row.id + u'#' + QString::number(generation);
}

MacWorkListView::Content MacWorkListView::content() const
{
    return content_->currentWidget() == skeleton_ ? Content::skeleton : Content::list;
}

} // namespace keldra
