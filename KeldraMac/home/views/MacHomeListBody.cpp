/*
 * Runs the home list: a filter bar over a list view, with the digest card and the pinned section
 * headers laid over the list's viewport. Rows are worked out from the threads, the archive and the
 * filter, whose scope belongs to the active tab. Changes end in showRows(), reached through
 * rebuild() at once or through followThreads(), which may animate them. The two overlays are not
 * list rows, so updatePinnedHeaders() has to move them after each scroll, resize or change of
 * rows.
 */
#include "home/views/MacHomeListBody.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "home/views/MacHomeListDelegate.h"
#include "api/APIError.h"
#include "api/catalog/DigestEndpoints.h"
#include "home/HomeDigestActions.h"
#include "home/HomeViewModel.h"
#include "home/views/DailyDigestCard.h"
#include "home/views/MacHomeListModel.h"
#include "home/views/MacHomeListMotion.h"
#include "home/views/MacHomeRowMenu.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/MacPinnedSectionHeader.h"
#include "threads/views/MacThreadScopeMenu.h"
#include "ui/Appearance.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacPinnedHeaders.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The pinned header's groups, from the section rows' counts.
std::vector<MacPinnedGroupHeader::Group> pinnedGroupsOf(const std::vector<HomeListRow>& rows)
{
    // Only section rows carry a count, so the groups come out in the order of the sections in the
    // list, and a list without section rows gives none.
    std::vector<MacPinnedGroupHeader::Group> groups;
    for (const HomeListRow& row : rows) {
        if (const auto* header = std::get_if<HomeSectionRow>(&row))
            groups.push_back(MacPinnedSectionHeader::pinnedGroup(header->section, header->count));
    }
    return groups;
}

// The digest of a day from the account's backend; without one signed in the load fails.
DailyDigestCardModel::Load digestLoad(std::function<std::shared_ptr<APIClient>()> apiClient)
{
    // The client is asked for at each load, not once, so a later sign-in is picked up. An empty
    // function counts as no client.
    return [apiClient = std::move(apiClient)](std::optional<QString> date) -> QCoro::Task<APIDailyDigestResult> {
        // Held as a local of the coroutine, the shared pointer keeps the client alive until the
        // answer has come.
        const std::shared_ptr<APIClient> client = apiClient ? apiClient() : nullptr;
        if (!client)
            throw APIError::unauthorized();
        co_return co_await DigestEndpoints(*client).dailyDigest(std::move(date));
    };
}

QHash<QString, ThreadListSection> sectionsOf(const std::vector<ThreadTrack>& tracks)
{
    // Should an id occur twice, the later entry replaces the earlier one.
    QHash<QString, ThreadListSection> sections;
    sections.reserve(static_cast<qsizetype>(tracks.size()));
    for (const ThreadTrack& track : tracks)
        sections.insert(track.id, track.section);
    return sections;
}

// Whether a Thread shown before has left or changed section: the changes the list animates.
bool movesRows(const QHash<QString, ThreadListSection>& before, const QHash<QString, ThreadListSection>& after)
{
    // Only Threads shown before are checked. Going from {a, b} to {a, b, c} with a and b in their
    // old sections gives false; losing b, or b in another section, gives true. A new order within
    // a section does not count either, since the hash keeps none.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        if (now == after.cend() || *now != it.value())
            return true;
    }
    return false;
}

} // namespace

MacHomeListBody::MacHomeListBody(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , model_(new MacHomeListModel(this))
    , delegate_(new MacHomeListDelegate([this] { return openItemId(); }, this))
    , list_(new QListView(this))
    , pinned_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Made before the filter bar, which takes it as its leading widget.
    scopeMenu_ = new MacThreadScopeMenu(scopeBinding(), {});
    // Both setters store the value first and rebuild after, because filter() reads the value back
    // through the same inputs.
    filterSet_ = new MacNavFilterSet({.searchText = {inputs_.searchText.get,
                                                     [this](QString text) {
                                                         inputs_.searchText.set(std::move(text));
                                                         rebuild();
                                                     }},
                                      .searchPlaceholder = QStringLiteral("Search threads..."),
                                      .showFavoritesOnly = {inputs_.showFavoritesOnly.get,
                                                            [this](bool on) {
                                                                inputs_.showFavoritesOnly.set(on);
                                                                rebuild();
                                                            }},
                                      .showFavoritesFilter = true,
                                      .leading = scopeMenu_},
                                     this);
    layout->addWidget(filterSet_);
    layout->addWidget(PaletteWidgets::divider(&Palette::separator, this));

    list_->setObjectName(QStringLiteral("home-list"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    // Also needed by updatePinnedHeaders(), which uses the scroll bar's value as an offset in
    // pixels.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyColors();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacHomeListBody::applyColors);
    layout->addWidget(list_, 1);

    // Works on the list and its model, so it is made once the model is set; rebuild() and
    // followThreads() rely on it being there.
    motion_ = new MacHomeListMotion(*list_, *model_, this);
    delegate_->setMotion(motion_);
    pinned_ = new MacPinnedSectionHeader({}, inputs_.pinnedHeaders, list_->viewport());
    AppState& state = inputs_.state;
    // Over the list's first row, which keeps its room: a widget of the view's own would be dropped
    // whenever the filters rebuild the rows.
    digestCard_ = new DailyDigestCard(
        digestLoad(inputs_.apiClient), [&state](const QString& date, bool listen) { openDigest(state, date, listen); },
        [&state](const std::optional<APIDailyDigest>& digest) { recordTodayDigest(state.account(), digest); },
        inputs_.defaults, list_->viewport());
    // The digest card was added to the viewport later and would lie on top; raising the headers
    // lets the card scroll away beneath them.
    pinned_->raise();
    // Installed only now, as the filter answers a resize by placing both overlays, which must
    // exist by then.
    list_->viewport()->installEventFilter(this);
    connect(&digestCard_->model(), &DailyDigestCardModel::changed, this, &MacHomeListBody::placeDigestCard);
    connect(&state, &AppState::accountReset, digestCard_, &DailyDigestCard::reload);

    connect(delegate_, &MacHomeListDelegate::rowClicked, this, &MacHomeListBody::openRow);
    connect(list_, &QWidget::customContextMenuRequested, this, &MacHomeListBody::showContextMenu);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacHomeListBody::updatePinnedHeaders);
    connect(delegate_, &MacHomeListDelegate::favoriteToggled, this,
            [this](const QString& id) { inputs_.threads.toggleFavorite(id); });

    // The starting point for followThreads(): without it the first change would be compared with
    // an empty list and never animate.
    shownSections_ = sectionsOf(inputs_.threads.threads());
    connect(&inputs_.threads, &ThreadsViewModel::threadsChanged, this, &MacHomeListBody::followThreads);
    for (auto signal : {&ThreadsViewModel::isLoadingChanged, &ThreadsViewModel::isLoadingMoreChanged})
        connect(&inputs_.threads, signal, this, &MacHomeListBody::rebuild);
    // Connected before the rebuild on the same signal further down. Slots run in the order they
    // were connected, so the stale sizes are gone before the rows are set again.
    connect(&inputs_.archived, &ArchivedThreadsModel::itemsChanged, this, [this] { delegate_->clearSizeCache(); });
    // Meetings can change how high a row is without changing the rows, so the sizes are dropped
    // and the list is laid out again, with no rebuild.
    connect(&ThreadNextMeetingsStore::shared(), &ThreadNextMeetingsStore::meetingsChanged, this, [this] {
        delegate_->clearSizeCache();
        list_->doItemsLayout();
    });
    for (auto signal : {&ArchivedThreadsModel::itemsChanged, &ArchivedThreadsModel::isLoadingChanged})
        connect(&inputs_.archived, signal, this, &MacHomeListBody::rebuild);
    // A new account's tabs replace the sessions under the same active tab id.
    connect(&inputs_.state, &AppState::activeTabIdChanged, this, &MacHomeListBody::watchActiveTab);
    // The sessions can change while the active tab keeps its state object; comparing the two
    // avoids a needless rebuild, which would also cut off a running motion.
    connect(&inputs_.state, &AppState::tabSessionsChanged, this, [this] {
        if (activeThreadState() != watchedTab_)
            watchActiveTab();
    });
    connect(&inputs_.state, &AppState::tabsChanged, this, &MacHomeListBody::markSelection);
    // The open item comes from this id while the recording tab is showing, so a repaint is enough
    // to move the highlight.
    connect(&inputs_.state.account(), &AccountState::activeTranscriptIdChanged, list_->viewport(),
            qOverload<>(&QWidget::update));
    // Also fills the list for the first time, so it stands last: it uses the motion, the scope
    // menu and both overlays.
    watchActiveTab();
}

MacHomeListBody::~MacHomeListBody() = default;

HomeListFilter MacHomeListBody::filter() const
{
    // Without an active session there is no tab to take a scope from, and the filter is given
    // none.
    const ThreadTabState* tab = activeThreadState();
    return {inputs_.searchText.get(), inputs_.showFavoritesOnly.get(),
            tab ? std::optional(tab->homeThreadScope()) : std::nullopt};
}

void MacHomeListBody::refresh()
{
    filterSet_->refresh();
    rebuild();
}

Binding<MacThreadScope> MacHomeListBody::scopeBinding()
{
    // The setter does not rebuild by itself; the list follows through the scope signal connected
    // in watchActiveTab().
    return {[this] { return filter().scope(); },
            [this](MacThreadScope scope) { setActiveHomeThreadScope(inputs_.state, scope); }};
}

ThreadTabState* MacHomeListBody::activeThreadState() const
{
    const auto session = inputs_.state.activeTabSession();
    return session ? &session->state<ThreadTabState>() : nullptr;
}

void MacHomeListBody::watchActiveTab()
{
    ThreadTabState* tab = activeThreadState();
    // The old tab's signals are dropped first, or a change of scope in a tab no longer active
    // would still rebuild this list. The rebuild and the selection below run even for an unchanged
    // state.
    if (tab != watchedTab_) {
        if (watchedTab_)
            disconnect(watchedTab_, nullptr, this, nullptr);
        watchedTab_ = tab;
        if (tab)
            connect(tab, &ThreadTabState::homeThreadScopeChanged, this, &MacHomeListBody::rebuild);
    }
    rebuild();
    markSelection();
}

// Filters and loading show at once: a motion still running ends first.
void MacHomeListBody::rebuild()
{
    motion_->stop();
    showRows();
}

// Compares the sections shown last with the new ones and animates only when a known Thread has
// left or moved. The record is renewed in either case, so the next change is measured against this
// one.
void MacHomeListBody::followThreads()
{
    QHash<QString, ThreadListSection> sections = sectionsOf(inputs_.threads.threads());
    const bool animate = movesRows(shownSections_, sections);
    shownSections_ = std::move(sections);
    // The capture has to happen while the old rows are still in place, and the start after
    // showRows() has set the new ones.
    if (animate)
        motion_->capture();
    else
        motion_->stop();
    delegate_->clearSizeCache();
    showRows();
    if (animate)
        motion_->start();
}

void MacHomeListBody::showRows()
{
    const HomeListFilter current = filter();
    const HomeListSources sources{inputs_.threads.threads(), inputs_.threads.isLoading(),
                                  inputs_.threads.isLoadingMore(), inputs_.archived.items(),
                                  inputs_.archived.isLoading()};
    // Set before the headers below, which read their groups back from the model's rows.
    model_->setRows(home_list::rows(sources, current), inputs_.threads.sharedThreads());
    std::map<MacThreadScope, int> counts = mac_thread_scope::counts(inputs_.threads.threads());
    // The archived count is taken from the archive's own list and replaces whatever the Threads
    // gave for that scope.
    counts[MacThreadScope::archived] = static_cast<int>(inputs_.archived.items().size());
    scopeMenu_->setCounts(std::move(counts));
    // A flat list has no sections to pin, so the header is hidden and its groups are emptied.
    pinned_->setVisible(!current.isFlat());
    pinned_->setGroups(current.isFlat() ? std::vector<MacPinnedGroupHeader::Group>{}
                                        : pinnedGroupsOf(model_->rows()));
    updatePinnedHeaders();
}

void MacHomeListBody::applyColors()
{
    QPalette colors = list_->viewport()->palette();
    // An item view paints its viewport with the Base colour, so this is what sets the list's
    // background.
    colors.setColor(QPalette::Base, Palette::panelBackground());
    list_->viewport()->setPalette(colors);
    list_->viewport()->update();
}

void MacHomeListBody::placeDigestCard()
{
    delegate_->setRowWidth(list_->viewport()->width());
    // The list's digest row only reserves the room; the card laid over it is measured at the same
    // width it is placed with, 8 in from each side. A viewport 320 wide gives a card of 304.
    delegate_->setDigestHeight(digestCard_->heightForWidth(list_->viewport()->width() - 16));
    updatePinnedHeaders();
}

bool MacHomeListBody::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched: the base class's answer is returned, so the viewport still
    // handles its own resize.
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        placeDigestCard();
    return QWidget::eventFilter(watched, event);
}

void MacHomeListBody::markSelection()
{
    const std::optional<QString> open = openItemId();
    // The prefix has 7 characters, so a bare "digest:" does not select the card, while "digest:x"
    // with 8 does.
    digestCard_->setSelected(open && open->startsWith(u"digest:") && open->size() > 7);
    list_->viewport()->update();
}

void MacHomeListBody::updatePinnedHeaders()
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row);
        if (model_->kind(index) != MacHomeListModel::Kind::section)
            continue;
        // visualRect() is relative to the viewport, so a section scrolled past the top has a
        // negative position; this is how the pinned header learns which sections have gone by.
        const QRect frame = MacHomeListDelegate::cardRect(list_->visualRect(index));
        const auto& header = std::get<HomeSectionRow>(model_->row(index));
        inputs_.pinnedHeaders.setTop(thread_list_section::toRaw(header.section), frame.top());
        inputs_.pinnedHeaders.setHeight(frame.height());
    }
    pinned_->setGeometry(8, 0, list_->viewport()->width() - 16, pinned_->sizeHint().height());
    const int width = list_->viewport()->width() - 16;
    // The card is moved by hand with the scrolling: its top is at 8 when the list is at the start
    // and at 8 - 100 = -92 after scrolling 100 pixels.
    digestCard_->setGeometry(8, 8 - list_->verticalScrollBar()->value(), width, digestCard_->heightForWidth(width));
}

std::optional<QString> MacHomeListBody::openItemId() const
{
    // A recording tab is matched by the transcript in progress, other tabs by their item. Without
    // an active tab nothing is open.
    if (inputs_.state.isShowingRecordingTab())
        return inputs_.state.account().activeTranscriptId();
    const std::optional<MacTab> tab = inputs_.state.activeTab();
    return tab ? tab->itemId : std::nullopt;
}

void MacHomeListBody::openRow(const QModelIndex& index)
{
    // The digest row lies under its card, which has its own callback for opening. A section row
    // passes this test but matches neither branch below, so a click on it does nothing.
    if (!index.isValid() || model_->kind(index) == MacHomeListModel::Kind::digest)
        return;
    const HomeListRow& row = model_->row(index);
    if (const auto* thread = std::get_if<HomeThreadRow>(&row))
        inputs_.state.showInActiveTab(MacSection::read, thread->track->id, thread->track->title,
                                      MacViewHint::default_);
    else if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
        inputs_.state.showInActiveTab(MacSection::read, item->id,
                                      item->subject.isEmpty() ? QStringLiteral("Thread") : item->subject,
                                      MacViewHint::default_);
}

void MacHomeListBody::showContextMenu(const QPoint& position)
{
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid())
        return;
    // Sections and the digest have no menu.
    const MacHomeListModel::Kind kind = model_->kind(index);
    if (kind != MacHomeListModel::Kind::thread && kind != MacHomeListModel::Kind::archived)
        return;
    QMenu menu;
    const MacHomeRowMenu rowMenu{inputs_.state, inputs_.threads, inputs_.archived, inputs_.home.workspaces(),
                                 inputs_.rename};
    const HomeListRow& row = model_->row(index);
    if (const auto* thread = std::get_if<HomeThreadRow>(&row))
        rowMenu.fill(menu, *thread->track);
    else if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
        rowMenu.fill(menu, *item);
    // Sent when the menu is filled and before exec() blocks, so a receiver sees the finished
    // entries. The menu lives on this function's stack, and the pointer must not be kept after it
    // returns.
    emit contextMenuReady(&menu);
    menu.exec(list_->viewport()->mapToGlobal(position));
}

} // namespace keldra
