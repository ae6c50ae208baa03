/*
 * Fills a person's page with threads, memories and e-mails, from a cached snapshot when there is
 * one and from the servers otherwise. load() picks the path, and apply() shows a snapshot and
 * starts fetching the parts it lacks. The fetches capture errors instead of throwing them, check
 * outdated() after the wait, and on success update the fields, emit signals and store a new
 * snapshot. E-mails come in pages: a row appearing near the end of the list asks for the next one,
 * and new e-mails get their thread links looked up.
 */
#include "people/PersonDetailViewModel.h"

#include "api/catalog/EmailFailure.h"
#include "api/catalog/EmailServing.h"
#include "api/catalog/PersonInteractionsServing.h"
#include "core/Detached.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

// One request brings both sections, so they fail together and share this text.
QString interactionsFailure()
{
    return QObject::tr("Couldn't load this person's Threads and Memories.");
}

} // namespace

PersonDetailViewModel::PersonDetailViewModel(Person person, std::shared_ptr<const PersonInteractionsServing> server,
                                             std::shared_ptr<const EmailServing> mail, PersonPageCache& cache,
                                             QObject* parent)
    : QObject(parent)
    , person_(std::move(person))
    , server_(std::move(server))
    , mail_(std::move(mail))
    , cache_(cache)
    , epoch_(cache.epoch())
{
}

// An address A becomes three terms, giving (from:A OR to:A OR cc:A). Invalid addresses are skipped
// and do not use up the queryAddresses limit. The address pattern admits no space, quote or
// parenthesis, so each address stays within its term. No valid address means no query.
std::optional<QString> PersonDetailViewModel::gmailQuery(const Person& person)
{
    QStringList terms;
    int kept = 0;
    for (const QString& address : person.addresses) {
        const auto normalized = Person::normalizedAddress(address);
        if (!normalized)
            continue;
        for (const char* field : {"from:", "to:", "cc:"})
            terms.append(QLatin1String(field) + *normalized);
        if (++kept == queryAddresses)
            break;
    }
    if (terms.isEmpty())
        return std::nullopt;
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

PersonDetailViewModel::EmailsState PersonDetailViewModel::emailsState(const std::exception_ptr& error)
{
    const EmailFailure failure = EmailFailure::from(error);
    // A missing account is a state of its own, without a message, not a failure to retry.
    if (failure.kind() == EmailFailure::Kind::noAccounts)
        return {EmailsState::Kind::noGmail, {}, false};
    // The flag is consulted for network failures alone; other kinds are never offered for retry.
    const bool retryable = failure.kind() == EmailFailure::Kind::network && failure.flag();
    return {EmailsState::Kind::failed, failure.message(), retryable};
}

QCoro::Task<void> PersonDetailViewModel::load()
{
    // Even a snapshot with a part missing ends load() here, since apply() starts the rest itself.
    if (auto snapshot = cache_.snapshot(person_.id)) {
        apply(*snapshot);
        co_return;
    }
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first wait and neither section holds up the other.
    auto interactions = loadInteractions();
    auto emails = loadEmails();
    co_await std::move(interactions);
    co_await std::move(emails);
}

void PersonDetailViewModel::apply(const PersonPageCache::Snapshot& snapshot)
{
    // Each part is applied on its own, because a snapshot can be stored when just one of them has
    // arrived.
    if (snapshot.interactions) {
        loadedInteractions_ = snapshot.interactions;
        setInteractions(Section<std::vector<PersonThread>>::loaded(snapshot.interactions->threads),
                        Section<std::vector<MemoryItem>>::loaded(snapshot.interactions->memories));
    }
    if (snapshot.emailsLoaded) {
        // The list and the cursor are in place before the state turns ready, so a listener to that
        // change finds them filled.
        emails_ = snapshot.emails;
        emit emailsChanged();
        nextCursor_ = snapshot.nextCursor;
        emailsLoaded_ = true;
        setEmailsState({EmailsState::Kind::ready, {}, false});
        threadLinks_ = snapshot.links;
        emit threadLinksChanged();
    }
    // Runs detached, as this function cannot wait. The snapshot is captured by copy, since the
    // caller's object may be gone before the work ends. With a complete snapshot there is nothing
    // to fetch.
    detach(this, [this, snapshot](Bound bound) -> QCoro::Task<void> {
        auto loading = loadMissing(snapshot);
        co_await bound(std::move(loading));
    }, QStringLiteral("person page"));
}

// Takes the snapshot by value so it lives in the coroutine across its waits. The missing parts
// load one after the other here, unlike in load().
QCoro::Task<void> PersonDetailViewModel::loadMissing(PersonPageCache::Snapshot snapshot)
{
    if (!snapshot.interactions) {
        auto loading = loadInteractions();
        co_await std::move(loading);
    }
    if (!snapshot.emailsLoaded) {
        auto loading = loadEmails();
        co_await std::move(loading);
    }
}

QCoro::Task<void> PersonDetailViewModel::loadInteractions()
{
    const Bound bound(this);
    std::optional<PersonInteractions> result;
    std::exception_ptr failure;
    auto asking = keepingFailure(server_->interactions(person_.addresses, person_.name), result, failure);
    co_await bound(std::move(asking));
    // An outdated answer is dropped before it can reach a field, a signal or the cache.
    if (outdated())
        co_return;
    if (result) {
        loadedInteractions_ = result;
        setInteractions(Section<std::vector<PersonThread>>::loaded(result->threads),
                        Section<std::vector<MemoryItem>>::loaded(result->memories));
    } else {
        setInteractions(Section<std::vector<PersonThread>>::failed(interactionsFailure()),
                        Section<std::vector<MemoryItem>>::failed(interactionsFailure()));
    }
    // Reached after a failure too: loadedInteractions_ then still holds the last good answer, if
    // there was one, and that is what gets stored.
    storeSnapshot();
}

QCoro::Task<void> PersonDetailViewModel::reloadInteractions()
{
    // Replaces the old threads and memories at once, before the wait for new ones.
    setInteractions({}, {});
    auto loading = loadInteractions();
    co_await std::move(loading);
}

EmailSearchRequest PersonDetailViewModel::emailRequest(const QString& query, std::optional<QString> cursor) const
{
    EmailSearchRequest request;
    request.mode = QStringLiteral("native");
    request.gmailQuery = query;
    request.limit = emailPageSize;
    request.cursor = std::move(cursor);
    return request;
}

void PersonDetailViewModel::setEmailsLoading()
{
    setEmailsState({});
}

QCoro::Task<void> PersonDetailViewModel::loadEmails()
{
    const auto query = gmailQuery(person_);
    if (!query) {
        // Without a usable address there is nothing to ask. The section turns ready without a
        // request and counts as loaded, so a later snapshot does not list the e-mails as missing.
        setEmailsState({EmailsState::Kind::ready, {}, false});
        emailsLoaded_ = true;
        co_return;
    }
    const Bound bound(this);
    std::optional<EmailSearchResponse> reply;
    std::exception_ptr failure;
    auto searching = keepingFailure(mail_->searchEmails(emailRequest(*query, std::nullopt)), reply, failure);
    co_await bound(std::move(searching));
    if (outdated())
        co_return;
    if (!reply) {
        // emailsLoaded_ is not set on this path, so a snapshot stored after a failed first load
        // marks the e-mails as missing, and a later apply() fetches them again.
        setEmailsState(emailsState(failure));
        co_return;
    }
    emails_ = reply->items;
    emit emailsChanged();
    nextCursor_ = reply->nextCursor;
    setEmailsState({EmailsState::Kind::ready, {}, false});
    emailsLoaded_ = true;
    // Stored before the links are looked up, so the e-mails are cached even if that request fails.
    // resolveThreadLinks() stores again when it succeeds.
    storeSnapshot();
    auto resolving = resolveThreadLinks(std::move(reply->items));
    co_await std::move(resolving);
}

void PersonDetailViewModel::emailRowAppeared(const EmailSearchItem& email)
{
    const QString key = email.id();
    const auto found = std::find_if(emails_.begin(), emails_.end(),
                                    [&key](const EmailSearchItem& shown) { return shown.id() == key; });
    // With 50 e-mails and a distance of, say, 5, rows from index 45 on ask for more. A row no
    // longer in the list is ignored.
    if (found == emails_.end() || found - emails_.begin() < qsizetype(emails_.size()) - loadMoreDistance)
        return;
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto loading = loadMoreEmails();
        co_await bound(std::move(loading));
    }, QStringLiteral("person page e-mails"));
}

QCoro::Task<void> PersonDetailViewModel::loadMoreEmails()
{
    // Several rows may appear at once; only the first gets past this guard while a page is
    // loading. No cursor means there is no further page.
    if (emailsState_.kind != EmailsState::Kind::ready || isLoadingMoreEmails_ || !nextCursor_)
        co_return;
    const auto query = gmailQuery(person_);
    if (!query)
        co_return;
    // Set before the wait, so that a call made meanwhile stops at the guard above.
    setLoadingMore(true);
    setMoreEmailsProblem(std::nullopt);
    const Bound bound(this);
    std::optional<EmailSearchResponse> reply;
    std::exception_ptr failure;
    auto searching = keepingFailure(mail_->searchEmails(emailRequest(*query, nextCursor_)), reply, failure);
    co_await bound(std::move(searching));
    if (outdated())
        co_return;
    if (!reply) {
        // nextCursor_ is left alone, so the next row to appear asks for the same page again.
        setMoreEmailsProblem(tr("Couldn't load more emails."));
        setLoadingMore(false);
        co_return;
    }
    // Built after the wait from the list as it stands now. E-mails already shown are left out of
    // the new page, so an overlap between pages does not repeat rows.
    std::set<QString> shown;
    for (const EmailSearchItem& email : emails_)
        shown.insert(email.id());
    std::vector<EmailSearchItem> kept;
    std::copy_if(reply->items.begin(), reply->items.end(), std::back_inserter(kept),
                 [&shown](const EmailSearchItem& email) { return !shown.contains(email.id()); });
    emails_.insert(emails_.end(), kept.begin(), kept.end());
    emit emailsChanged();
    nextCursor_ = reply->nextCursor;
    storeSnapshot();
    // Only the newly added e-mails are passed on; earlier pages had their own lookup.
    auto resolving = resolveThreadLinks(std::move(kept));
    co_await bound(std::move(resolving));
    // Cleared after the link lookup, so the next page does not start while it runs.
    setLoadingMore(false);
}

QCoro::Task<void> PersonDetailViewModel::resolveThreadLinks(std::vector<EmailSearchItem> emails)
{
    // Several e-mails can belong to one thread, and the set asks for each thread once.
    std::set<QString> unique;
    for (const EmailSearchItem& email : emails) {
        if (!email.gmailThreadId.isEmpty())
            unique.insert(email.gmailThreadId);
    }
    if (unique.empty())
        co_return;
    std::vector<QString> ids(unique.begin(), unique.end());
    // The minimum keeps resize() from padding a short list with empty ids: 3 ids stay 3. Ids
    // beyond the batch size are not looked up.
    ids.resize(std::min<std::size_t>(ids.size(), threadLinkBatch));
    const Bound bound(this);
    std::optional<PersonThreadLinks> reply;
    std::exception_ptr failure;
    auto asking = keepingFailure(server_->threadLinks(std::move(ids)), reply, failure);
    co_await bound(std::move(asking));
    // A failed lookup is silent, and the links known so far stay.
    if (!reply || outdated())
        co_return;
    // Merges into the links of earlier pages. The first link of a thread is the one kept, and a
    // thread with an empty answer keeps what it had.
    for (const auto& [id, links] : *reply) {
        if (!links.empty())
            threadLinks_.insert_or_assign(id, links.front());
    }
    emit threadLinksChanged();
    storeSnapshot();
}

void PersonDetailViewModel::storeSnapshot()
{
    // Without this check an empty snapshot could be stored although no part had loaded.
    if (!loadedInteractions_ && !emailsLoaded_)
        return;
    // Each store writes the whole page state, so whichever fetch ends last also carries the parts
    // stored before it.
    cache_.store({cache_.now(), loadedInteractions_, emails_, nextCursor_, emailsLoaded_, threadLinks_}, person_.id);
}

// Listeners to threadsChanged still see the old memories, since those are replaced after that
// signal. Both signals go out even if nothing changed, unlike in the setters below.
void PersonDetailViewModel::setInteractions(Section<std::vector<PersonThread>> threads,
                                            Section<std::vector<MemoryItem>> memories)
{
    threads_ = std::move(threads);
    emit threadsChanged();
    memories_ = std::move(memories);
    emit memoriesChanged();
}

void PersonDetailViewModel::setEmailsState(EmailsState state)
{
    if (emailsState_ == state)
        return;
    emailsState_ = std::move(state);
    emit emailsStateChanged();
}

void PersonDetailViewModel::setLoadingMore(bool loading)
{
    if (isLoadingMoreEmails_ == loading)
        return;
    isLoadingMoreEmails_ = loading;
    emit isLoadingMoreEmailsChanged();
}

void PersonDetailViewModel::setMoreEmailsProblem(std::optional<QString> problem)
{
    if (moreEmailsProblem_ == problem)
        return;
    moreEmailsProblem_ = std::move(problem);
    emit moreEmailsProblemChanged();
}

} // namespace keldra
