/*
 * Turns a query, a scope and filters into the ordered sections of a search list, and keeps the
 * selected row valid as they change. Each setter stores its value and rebuilds localSections_ from
 * the catalogue, the people and the latest backend results; sections() then adds the new-chat
 * command in front and the e-mail section at the end. Memories and documents arrive later from a
 * debounced coroutine, which a generation number and an owner object keep from writing into a
 * newer search. The e-mail search runs in its own controller, whose signals come back here. While
 * holdsNotices_ is set, steps inside a larger change stay silent, so that the change ends in one
 * changed().
 */
#include "search/MacSearchModel.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/models/MemorySearchResponse.h"
#include "core/Detached.h"
#include "search/EmailRecents.h"
#include "search/EmailSearchController.h"
#include "search/MacBrowse.h"
#include "search/MacSearchEmailSection.h"

#include <QCoroTimer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

// Cap on the rows of a section in a scope that shows a single kind, applied to the local matches
// and again once backend items are merged in.
constexpr int sectionLimit = 30;

// The timer lives in the coroutine's frame, so it lasts through the wait and goes away with the
// frame if the wait is abandoned.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

MacBrowseItem memoryItem(const MemoryItem& memory)
{
    MacBrowseItem item(MacSearchResult::Kind::memory, memory.id, memory.title, memory.snippet, QString(), memory.updatedAt);
    item.fromServer = true;
    return item;
}

// With a path the subtitle reads "path: passage", without one just the passage. An item whose
// state is "archived" carries the archived flag, and fromServer tells it apart from catalogue
// items.
MacBrowseItem designItem(const DesignSearchItem& design)
{
    const QString subtitle = design.path ? *design.path + QStringLiteral(": ") + design.passage : design.passage;
    MacBrowseItem item(MacSearchResult::Kind::document, design.id, design.title, subtitle, QString(), design.updatedAt);
    item.documentType = design.assetType;
    item.fromServer = true;
    item.isPacketArchived = design.state == QStringLiteral("archived");
    return item;
}

// A person known only from typing has no name to show, so the id, here the address itself, goes
// into the title. People carry an empty timestamp.
MacBrowseItem personItem(const Person& person)
{
    const bool typed = person.knownFrom == Person::KnownFrom::typed;
    return MacBrowseItem(MacSearchResult::Kind::person, person.id,
                         typed ? QStringLiteral("Emails with ") + person.id : person.displayName(),
                         typed ? QStringLiteral("Search Gmail for this address") : person.id, QString(), Timestamp{});
}

// Takes its vector by value so that callers can move one in; a list already within the count comes
// back unchanged.
std::vector<MacBrowseItem> firstOf(std::vector<MacBrowseItem> items, size_t count)
{
    if (items.size() > count)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(count), items.end());
    return items;
}

} // namespace

// The loop over signals compiles only while they all share one signature, since the braced list
// needs a single element type. emails_ must exist before the first refresh, because clamping the
// selection reads the e-mail rows as well. Only local sections are built here: the backend and
// e-mail searches start with a later change.
MacSearchModel::MacSearchModel(MacSearchScope scope, QString query, QObject* parent)
    : QObject(parent), scope_(scope), query_(std::move(query)), emails_(std::make_unique<EmailSearchController>())
{
    // What the emails section and the e-mail controls above it show.
    for (auto signal : {&EmailSearchController::phaseChanged, &EmailSearchController::itemsChanged,
                        &EmailSearchController::resultsChanged, &EmailSearchController::failureChanged,
                        &EmailSearchController::loadingMoreChanged, &EmailSearchController::capabilitiesChanged,
                        &EmailSearchController::modeOverrideChanged, &EmailSearchController::selectedAccountIdsChanged,
                        &EmailSearchController::preferredModeChanged})
        connect(emails_.get(), signal, this, &MacSearchModel::emailSearchChanged);
    refreshLocalSections();
}

// Members die in reverse order of declaration, so localSections_ is gone before emails_. A signal
// sent while emails_ is being destroyed would otherwise reach emailSearchChanged() and read it.
// QObject drops connections by itself only in the base destructor, which runs later still.
// searchTask_, declared last, goes first and ends a running backend search before the lists it
// fills.
MacSearchModel::~MacSearchModel()
{
    // The e-mail search goes before the members its notices read.
    disconnect(emails_.get(), nullptr, this, nullptr);
}

// Filters belong to one scope, so they are dropped before the query is run again in the new one.
// scope_ is set first because both steps read it. The hold covers their notices, leaving the
// single one after the block.
void MacSearchModel::setScope(MacSearchScope scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    {
        const QScopedValueRollback hold(holdsNotices_, true);
        setFilters(MacSearchFilters::none());
        queryDidChange();
    }
    notifyChanged();
    log({MacSearchEvent::Kind::scopeSelected, scope, QString(), std::nullopt});
}

// Compares the text as typed, so adding a trailing space counts as a change and restarts the
// searches, although they use the trimmed query.
void MacSearchModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    queryDidChange();
}

// Of the filters, only the document type is sent to the backend, and only in the documents scope,
// so only that change starts a new search. The others narrow what is already held, in
// refreshLocalSections().
void MacSearchModel::setFilters(const MacSearchFilters& filters)
{
    if (filters == filters_)
        return;
    // Must be worked out before filters_ is overwritten on the next line.
    const bool typeChanged = filters.documentType != filters_.documentType;
    filters_ = filters;
    if (typeChanged)
        log({MacSearchEvent::Kind::documentTypeSelected, scope_, QString(), filters.documentType});
    {
        const QScopedValueRollback hold(holdsNotices_, true);
        selection_ = 0;
        if (scope_ == MacSearchScope::documents && typeChanged)
            startServerSearch();
        refreshLocalSections();
    }
    // The chips show the filters, so they hear of them even when no row changed.
    notifyChanged();
}

void MacSearchModel::setPeople(std::vector<Person> people)
{
    if (people == people_)
        return;
    people_ = std::move(people);
    refreshLocalSections();
}

// With a query, matches come first and a person made from the typed text last. The all scope keeps
// five, so after five matches the typed one is cut. Without a query only the people scope lists
// anyone, up to 50. Callers pass trimmed text; blanks alone would count as a query here.
std::optional<MacSearchSection> MacSearchModel::peopleSection(const QString& query) const
{
    std::vector<Person> shown;
    if (!query.isEmpty()) {
        for (const people_search::Match& match : people_search::matches(query, people_))
            shown.push_back(match.person);
        if (const std::optional<Person> typed = people_search::typedPerson(query, people_))
            shown.push_back(*typed);
        if (scope_ == MacSearchScope::all && shown.size() > 5)
            shown.erase(shown.begin() + 5, shown.end());
    } else if (scope_ == MacSearchScope::people) {
        shown = people_;
        // Sorts the copy, leaving people_ in its given order: most replies first, then by name
        // regardless of case. Being stable, it keeps full ties in the order they were given, so
        // the list doesn't jump between refreshes.
        std::stable_sort(shown.begin(), shown.end(), [](const Person& a, const Person& b) {
            if (a.replies != b.replies)
                return a.replies > b.replies;
            return QString::localeAwareCompare(a.displayName().toLower(), b.displayName().toLower()) < 0;
        });
        if (shown.size() > 50)
            shown.erase(shown.begin() + 50, shown.end());
    }
    if (shown.empty())
        return std::nullopt;
    std::vector<MacBrowseItem> items;
    for (const Person& person : shown)
        items.push_back(personItem(person));
    return mac_search_section::group(MacSearchResult::Kind::person, items);
}

// Asks for the whole name or a whole address, not a part: "ann lee" names Ann Lee, "ann" does not.
// Addresses are compared as stored with the lower-cased query, so the match relies on them being
// in lower case.
bool MacSearchModel::queryNamesKnownPerson(const QString& query) const
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return false;
    return std::any_of(people_.begin(), people_.end(), [&](const Person& person) {
        return person.name.trimmed().toLower() == q ||
               std::find(person.addresses.begin(), person.addresses.end(), q) != person.addresses.end();
    });
}

void MacSearchModel::setCatalog(MacBrowseCatalog catalog)
{
    catalog_ = std::make_shared<const MacBrowseCatalog>(std::move(catalog));
}

// A null catalogue becomes an empty one, so catalog_ is never null and can be dereferenced without
// a check throughout the class.
void MacSearchModel::setCatalog(std::shared_ptr<const MacBrowseCatalog> catalog)
{
    catalog_ = catalog ? std::move(catalog) : std::make_shared<const MacBrowseCatalog>();
}

// Stores the index unchecked; it counts selectable rows, not all rows. selectedRow() checks the
// range when it reads it.
void MacSearchModel::setSelection(int selection)
{
    if (selection == selection_)
        return;
    selection_ = selection;
    notifyChanged();
}

bool MacSearchModel::isQueryEmpty() const { return query_.trimmed().isEmpty(); }

// With an empty query the command depends on the scope; once text is typed, only the text decides,
// in every scope. "New chat plans" brings it up, "new ch" does not.
bool MacSearchModel::showsNewChatCommand() const
{
    if (isQueryEmpty())
        return scope_ == MacSearchScope::all || scope_ == MacSearchScope::chats;
    return query_.trimmed().toLower().startsWith(QStringLiteral("new chat"));
}

// Built anew on each call. The order matters beyond looks: selection_ is an index into the
// selectable rows in this order, so a section put in front shifts what is selected.
std::vector<MacSearchSection> MacSearchModel::sections() const
{
    std::vector<MacSearchSection> all;
    if (showsNewChatCommand())
        all.push_back({QStringLiteral("command"), std::nullopt, std::nullopt, std::nullopt,
                       {{MacSearchAction::of(MacSearchAction::Kind::newChat)}}});
    all.insert(all.end(), localSections_.begin(), localSections_.end());
    if (auto emails = emailSection())
        all.push_back(std::move(*emails));
    return all;
}

void MacSearchModel::emailSearchChanged()
{
    // Inside a query or scope change the refresh at its end clamps and notifies once.
    if (holdsNotices_)
        return;
    // E-mail rows are not part of localSections_, so nothing needs rebuilding, but their number
    // may have dropped below the selection.
    clampSelection();
    Q_EMIT changed();
}

// Holds can nest, as when setScope() calls setFilters(): each rollback restores the earlier value,
// so notices resume only when the outermost one ends.
void MacSearchModel::notifyChanged()
{
    if (!holdsNotices_)
        Q_EMIT changed();
}

void MacSearchModel::updateEmailSearch()
{
    if (scope_ == MacSearchScope::all || scope_ == MacSearchScope::emails)
        emails_->update(query_.trimmed(), scope_ == MacSearchScope::emails ? mac_search_email::emailsScopeLimit
                                                                           : mac_search_email::allScopeLimit);
    else
        emails_->cancel();
}

std::optional<MacSearchSection> MacSearchModel::emailSection() const
{
    static const std::vector<EmailSearchItem> noRecents;
    return mac_search_email::section(*emails_, scope_, query_.trimmed(), emailRecents_ ? emailRecents_->items() : noRecents);
}

std::vector<MacSearchRow> MacSearchModel::rows() const
{
    std::vector<MacSearchRow> all;
    for (const MacSearchSection& section : sections())
        all.insert(all.end(), section.rows.begin(), section.rows.end());
    return all;
}

std::vector<MacSearchRow> MacSearchModel::selectableRows() const
{
    std::vector<MacSearchRow> selectable = rows();
    std::erase_if(selectable, [](const MacSearchRow& row) { return !row.isSelectable(); });
    return selectable;
}

std::optional<MacSearchRow> MacSearchModel::selectedRow() const
{
    const std::vector<MacSearchRow> selectable = selectableRows();
    if (selection_ < 0 || selection_ >= static_cast<int>(selectable.size()))
        return std::nullopt;
    return selectable[static_cast<size_t>(selection_)];
}

// Only an availability equal to true keeps the emails scope. The numbers selectScope() takes and
// the steps of cycleScope() count in this list, so they shift when it goes.
std::vector<MacSearchScope> MacSearchModel::availableScopes() const
{
    std::vector<MacSearchScope> scopes(mac_search_scope::all.begin(), mac_search_scope::all.end());
    if (emails_->isAvailable() != true)
        std::erase(scopes, MacSearchScope::emails);
    return scopes;
}

// Counts come from the whole catalogue for the scope's kind, whatever the query and the other
// filters are.
std::vector<MacSearchModel::WorkspaceOption> MacSearchModel::workspaceOptions() const
{
    const std::optional<MacSearchResult::Kind> kind = mac_search_scope::resultKind(scope_);
    if (!kind || !mac_search_scope::filterKinds(scope_).contains(MacBrowseFilterKind::workspace))
        return {};
    const auto counts = mac_browse::workspaceCounts(catalog_->items, *kind);
    // With fewer than two workspaces there is nothing to choose between.
    if (counts.size() < 2)
        return {};
    std::vector<WorkspaceOption> options;
    for (const auto& [id, count] : counts) {
        const auto name = catalog_->workspaces.find(id);
        options.push_back({id, name == catalog_->workspaces.end() ? QStringLiteral("Workspace") : name->second, count});
    }
    return options;
}

// Rebuilds the local sections for the current scope, query, filters and backend results. It
// announces a change only when the sections differ, so callers that change something else on show
// must notify themselves.
void MacSearchModel::refreshLocalSections()
{
    const Timestamp now = clock_->now();
    std::vector<MacSearchSection> sections;
    const QString q = query_.trimmed();
    if (scope_ == MacSearchScope::emails) {
        // The emails scope shows only e-mail results.
    } else if (scope_ == MacSearchScope::people) {
        if (std::optional<MacSearchSection> people = peopleSection(q))
            sections.push_back(std::move(*people));
    } else if (!q.isEmpty() && scope_ == MacSearchScope::all) {
        for (const mac_browse::Group& group : mac_browse::groups(*catalog_, q, serverMemories_, serverDesigns_, now))
            sections.push_back(mac_search_section::group(group.kind, group.items));
        // A query that names someone puts the people first.
        if (std::optional<MacSearchSection> people = peopleSection(q)) {
            if (queryNamesKnownPerson(q))
                sections.insert(sections.begin(), std::move(*people));
            else
                sections.push_back(std::move(*people));
        }
    } else {
        // What remains here is the all scope without a query, or a scope with one kind of its own,
        // with or without a query. That is why resultKind() can be dereferenced below.
        std::vector<MacBrowseItem> found;
        if (q.isEmpty() && scope_ == MacSearchScope::all) {
            found = mac_browse::recents(*catalog_, now);
            if (!found.empty()) {
                MacSearchSection recent{QStringLiteral("recent"), QStringLiteral("Recent"), QStringLiteral("clock"),
                                        std::nullopt, {}};
                for (const MacBrowseItem& item : found)
                    recent.rows.push_back({item});
                sections.push_back(std::move(recent));
            }
        } else {
            // Past the section's limit no server extra can show, so only that many are copied.
            found = mac_browse::firstOf(mac_browse::matching(*catalog_, scope_, q, filters_, now), sectionLimit);
            // The backend already chose its items for the typed text, so they pass through with an
            // empty query and only the current filters.
            if (!q.isEmpty() && scope_ == MacSearchScope::documents)
                found = mac_browse::merge(found, mac_browse::search(serverDesigns_, scope_, QString(), filters_, now));
            if (!q.isEmpty() && scope_ == MacSearchScope::memories)
                found = mac_browse::merge(found, mac_browse::search(serverMemories_, scope_, QString(), filters_, now));
            // Merging can take the list past the limit again, hence the second cut.
            found = firstOf(std::move(found), sectionLimit);
            // A query that finds nothing still gets its section, with no items; without a query an
            // empty scope gets none.
            if (!q.isEmpty() || !found.empty())
                sections.push_back(mac_search_section::group(*mac_search_scope::resultKind(scope_), found));
        }
    }
    const bool differ = sections != localSections_;
    localSections_ = std::move(sections);
    // Reads the new sections through selectableRows(), so it must follow the assignment, and it
    // precedes the notice so that observers find a valid selection.
    clampSelection();
    if (differ)
        notifyChanged();
}

// Keeps the index when it still fits: selection 7 with 5 rows left becomes 4, and with no rows it
// becomes 0.
void MacSearchModel::clampSelection()
{
    const int count = static_cast<int>(selectableRows().size());
    selection_ = count > 0 ? std::min(selection_, count - 1) : 0;
}

// Leaves the rows already found in place and sends no notice of its own. The new generation turns
// away a result that is already on its way.
void MacSearchModel::cancelSearches()
{
    ++generation_;
    searchTask_.reset();
    isSearching_ = false;
    emails_->cancel();
}

void MacSearchModel::moveSelection(int step)
{
    const int count = static_cast<int>(selectableRows().size());
    if (count == 0)
        return;
    // In C++ the remainder keeps the sign of the dividend, so the count is added before the second
    // one. With 5 rows, a step of -1 from row 0 gives -1, then 4.
    setSelection(((selection_ + step) % count + count) % count);
}

void MacSearchModel::cycleScope(int step)
{
    const std::vector<MacSearchScope> scopes = availableScopes();
    const auto found = std::find(scopes.begin(), scopes.end(), scope_);
    // The current scope can be missing from the list, for instance emails once that search is
    // unavailable; the scope then stays as it is.
    if (found == scopes.end())
        return;
    const int count = static_cast<int>(scopes.size());
    const int index = static_cast<int>(found - scopes.begin());
    setScope(scopes[static_cast<size_t>(((index + step) % count + count) % count)]);
}

bool MacSearchModel::selectScope(int number)
{
    const std::vector<MacSearchScope> scopes = availableScopes();
    if (number < 1 || number > static_cast<int>(scopes.size()))
        return false;
    setScope(scopes[static_cast<size_t>(number - 1)]);
    return true;
}

// Returns what the launcher should carry out, or nothing when the row was dealt with inside the
// model or holds nothing to open. Results are logged here before they open; action rows go on to
// perform().
std::optional<LauncherAction> MacSearchModel::open(const MacSearchRow& row)
{
    if (const auto* item = std::get_if<MacBrowseItem>(&row.value)) {
        log({MacSearchEvent::Kind::resultOpened, scope_, mac_search_kind::eventName(item->kind()), std::nullopt});
        return item->launcherAction();
    }
    if (const auto* email = std::get_if<MacSearchEmailRow>(&row.value)) {
        // For e-mails the event's last field tells whether a search mode override was in force
        // when the row was opened.
        log({MacSearchEvent::Kind::resultOpened, scope_, QStringLiteral("email"),
             emails_->modeOverride() ? QStringLiteral("chosen") : QStringLiteral("automatic")});
        const QString title = email->email.subject.isEmpty() ? QStringLiteral("Email") : email->email.subject;
        return launcher_action::OpenEmail{email->email.ref, title};
    }
    if (const auto* action = std::get_if<MacSearchAction>(&row.value))
        return perform(*action);
    return std::nullopt;
}

// Actions that only change the search are done here and return nothing, which tells the caller
// there is nowhere to go. The others return a launcher action and leave the model as it was.
std::optional<LauncherAction> MacSearchModel::perform(const MacSearchAction& action)
{
    switch (action.kind) {
    case MacSearchAction::Kind::newChat:
        return launcher_action::OpenTab{MacSection::home, std::nullopt, QStringLiteral("New Chat")};
    case MacSearchAction::Kind::seeAllEmails:
        setScope(MacSearchScope::emails);
        return std::nullopt;
    case MacSearchAction::Kind::reconnectGmail:
    case MacSearchAction::Kind::connectGmail:
        return launcher_action::OpenEmailSettings{};
    case MacSearchAction::Kind::askKeldra:
        return launcher_action::StartChat{QStringLiteral("Find emails about: ") + action.query};
    case MacSearchAction::Kind::tryAgainEmails:
        emails_->restart(true);
        return std::nullopt;
    case MacSearchAction::Kind::searchGmailInstead:
        emails_->switchToGmail();
        return std::nullopt;
    case MacSearchAction::Kind::tryMeaningSearch:
        emails_->setModeOverride(EmailSearchMode::meaning);
        return std::nullopt;
    case MacSearchAction::Kind::showMoreEmails:
    case MacSearchAction::Kind::tryAgainMoreEmails:
        // The first load of further results and the retry after a failed one take the same path.
        // The task is tied to the e-mail controller it works on, not to searchTask_, so a new
        // backend search does not end it.
        detach(emails_.get(), [search = emails_.get()](Bound bound) -> QCoro::Task<void> {
            auto loading = search->loadMore();
            co_await bound(std::move(loading));
        }, QStringLiteral("search e-mails"));
        return std::nullopt;
    }
    return std::nullopt;
}

// startServerSearch() empties the old backend results before the sections are rebuilt, so rows
// found for the previous query never appear under the new one.
void MacSearchModel::queryDidChange()
{
    {
        const QScopedValueRollback hold(holdsNotices_, true);
        selection_ = 0;
        updateEmailSearch();
        startServerSearch();
        refreshLocalSections();
    }
    // The query itself is shown, so its observers hear of it even when no row changed.
    notifyChanged();
}

// Ends the running search even when no new one follows, so clearing the query also drops its late
// results. Since each change resets the task during its debounce wait, quick typing sends only the
// last query to the backend.
void MacSearchModel::startServerSearch()
{
    ++generation_;
    searchTask_.reset();
    serverMemories_.clear();
    serverDesigns_.clear();
    isSearching_ = false;
    const QString trimmed = query_.trimmed();
    const bool searchedScope = scope_ == MacSearchScope::all || scope_ == MacSearchScope::memories ||
                               scope_ == MacSearchScope::documents;
    // A single character is too short to send: "a" stays local, "ab" is searched.
    if (!server_ || trimmed.size() < 2 || !searchedScope)
        return;
    isSearching_ = true;
    // The task lives while this object does: resetting it ends the wait and the calls.
    searchTask_ = std::make_unique<QObject>();
    // Copied into the coroutine, to be compared later with the member, which moves on with each
    // new search or cancel.
    const quint64 generation = generation_;
    detach(searchTask_.get(), [this, trimmed, generation](Bound bound) -> QCoro::Task<void> {
        co_await bound(runServerSearch(trimmed, generation));
    }, QStringLiteral("MacSearchModel"));
}

// Takes the query by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
QCoro::Task<void> MacSearchModel::runServerSearch(QString query, quint64 generation)
{
    const Bound bound(searchTask_.get());
    co_await bound(sleepFor(debounce_));
    // Safe to read after the wait: a change of scope, or of document type in the documents scope,
    // starts a new search and ends this one.
    const MacSearchScope scope = scope_;
    // The client is bound to this search's owner object, so its calls end with the search.
    const APIClient client = server_->ownedBy(searchTask_.get());
    std::optional<MemorySearchResponse> memories;
    std::optional<DesignSearchResponse> designs;
    std::exception_ptr memoryFailure;
    std::exception_ptr designFailure;
    // Both calls start before either is awaited, so they run side by side.
    QCoro::Task<void> memoryCall = scope == MacSearchScope::documents
        ? QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }())
        : keepingFailure(MemoryEndpoints(client).searchMemories(query, 20), memories, memoryFailure);
    // The all scope searches documents of every type, so no type is passed there.
    const std::optional<QString> kind = scope == MacSearchScope::documents ? filters_.documentType : std::nullopt;
    QCoro::Task<void> designCall = scope == MacSearchScope::memories
        ? QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }())
        : keepingFailure(DocumentEndpoints(client).searchDocuments(query, kind, 12), designs, designFailure);
    // Both to their ends before the owner is checked: each fills a result of this frame.
    co_await bound(bothToTheirEnds(std::move(memoryCall), std::move(designCall)));
    // Nothing in the model may be written before this check: after a newer search or a cancel, the
    // lists and isSearching_ no longer belong to this run.
    if (generation != generation_)
        co_return;
    serverMemories_.clear();
    serverDesigns_.clear();
    // A call skipped because of the scope leaves its result unset, and its list simply stays
    // empty.
    if (memories) {
        for (const MemoryItem& memory : memories->items)
            serverMemories_.push_back(memoryItem(memory));
    }
    if (designs) {
        for (const DesignSearchItem& design : designs->items)
            serverDesigns_.push_back(designItem(design));
    }
    // Cleared before the refresh, so an observer called from it already sees the search as
    // finished.
    isSearching_ = false;
    refreshLocalSections();
}

void MacSearchModel::log(MacSearchEvent event) const
{
    if (logger_)
        logger_(event);
}

} // namespace keldra
