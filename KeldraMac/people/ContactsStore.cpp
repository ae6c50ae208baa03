/*
 * Keeps one list of e-mail contacts and fetches it again when it is stale. loadIfNeeded() asks
 * needsLoad(), awaits the fetch and writes the result through the private setters, which name the
 * signal for each field. reset() raises epoch_, which makes a fetch still under way drop its
 * result. people() and ownAddresses() divide the same list by isSelf.
 */
#include "people/ContactsStore.h"

#include "api/catalog/ContactEndpoints.h"
#include "core/AssignChanged.h"
#include "core/Clock.h"
#include "core/Detached.h"

namespace keldra {

namespace {

// The client is held by the request, so the caller need not keep it.
QCoro::Task<void> fetchEmailContacts(std::shared_ptr<APIClient> client, std::vector<EmailContact>& fetched)
{
    const ContactEndpoints endpoints(*client);
    auto fetching = endpoints.emailContacts();
    fetched = co_await std::move(fetching);
}

} // namespace

ContactsStore& ContactsStore::shared()
{
    // Allocated and never deleted, so no destructor runs at process exit.
    static ContactsStore* store = new ContactsStore;
    return *store;
}

ContactsStore::ContactsStore(QObject* parent)
    : QObject(parent)
    , now_([] { return Clock::system().now(); })
{
}

bool ContactsStore::needsLoad() const
{
    // After reset() the time is gone while loaded_ stays set, so both are tested before the time
    // is read.
    if (!loaded_ || !loadedAt_)
        return true;
    // A list exactly 300 seconds old still counts as fresh.
    return now_() - *loadedAt_ > freshness;
}

QCoro::Task<void> ContactsStore::loadIfNeeded(std::shared_ptr<APIClient> client)
{
    if (!needsLoad() || loading_ || !client)
        co_return;
    // Set before the first suspension: a call made meanwhile returns above.
    setLoading(true);
    const quint64 epoch = epoch_;
    std::vector<EmailContact> fetched;
    std::exception_ptr failure;
    auto fetching = fetchEmailContacts(std::move(client), fetched);
    co_await Bound(this)(keepingFailure(std::move(fetching), failure));
    // Leaves without touching any state: reset() has already cleared loading_, and a newer fetch
    // may have set it again.
    if (epoch != epoch_)
        co_return;
    // After a failure loadedAt_ stays as it was, so the next call tries again.
    if (!failure) {
        setContacts(std::move(fetched));
        setLoaded(true);
        setLoadedAt(now_());
    }
    setLoading(false);
}

std::vector<Person> ContactsStore::people() const
{
    std::vector<Person> people;
    for (const EmailContact& contact : contacts_) {
        if (contact.isSelf)
            continue;
        const Person::KnownFrom knownFrom =
            contact.source == QStringLiteral("replied") ? Person::KnownFrom::replied : Person::KnownFrom::calendar;
        // A label that merely repeats the id is no name; left empty, it lets displayName() fall
        // back to the id's first part.
        people.emplace_back(contact.id, contact.label == contact.id ? QString() : contact.label, contact.emails,
                            knownFrom, contact.replies.value_or(0));
    }
    return people;
}

void ContactsStore::reset()
{
    ++epoch_;
    setContacts({});
    setLoadedAt(std::nullopt);
    setLoading(false);
    // Loaded stays as it was: it tells that a list was ever fetched, and needsLoad() now holds.
}

std::set<QString> ContactsStore::ownAddresses(const std::optional<QString>& adding) const
{
    // Lower-casing merges spellings that differ only in case.
    std::set<QString> addresses;
    for (const EmailContact& contact : contacts_) {
        if (!contact.isSelf)
            continue;
        for (const QString& email : contact.emails)
            addresses.insert(email.toLower());
    }
    if (adding)
        addresses.insert(adding->toLower());
    return addresses;
}

void ContactsStore::setContacts(std::vector<EmailContact> contacts)
{
    assignChanged(*this, contacts_, std::move(contacts), &ContactsStore::contactsChanged);
}

void ContactsStore::setLoading(bool loading)
{
    assignChanged(*this, loading_, loading, &ContactsStore::loadingChanged);
}

void ContactsStore::setLoaded(bool loaded)
{
    assignChanged(*this, loaded_, loaded, &ContactsStore::loadedChanged);
}

void ContactsStore::setLoadedAt(std::optional<Timestamp> loadedAt)
{
    assignChanged(*this, loadedAt_, std::move(loadedAt), &ContactsStore::loadedAtChanged);
}

} // namespace keldra
