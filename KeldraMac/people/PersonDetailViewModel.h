#pragma once

#include "api/models/EmailSearchItem.h"
#include "api/models/EmailSearchRequest.h"
#include "api/models/EmailSearchResponse.h"
#include "api/models/PersonInteractions.h"
#include "people/Person.h"
#include "people/PersonPageCache.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class EmailServing;
class PersonInteractionsServing;

// One person page: the person's Threads and memories, their e-mails a page at a time, and the Thread
// each e-mail conversation belongs to. Filled from the page cache while it is fresh, else from the
// backend. Work it starts ends with it. Main thread only.
class PersonDetailViewModel : public QObject {
    Q_OBJECT

public:
    static constexpr int emailPageSize = 20;
    static constexpr int threadLinkBatch = 20;
    static constexpr int queryAddresses = 8;
    // A row this near the end of the list asks for the next page.
    static constexpr int loadMoreDistance = 5;

    enum class SectionState { loading, loaded, failed };

    template <class T>
    struct Section {
        using State = SectionState;
        State state = State::loading;
        T value{};
        QString message;

        static Section loaded(T value) { return {State::loaded, std::move(value), {}}; }
        static Section failed(QString message) { return {State::failed, {}, std::move(message)}; }
        bool operator==(const Section&) const = default;
    };

    struct EmailsState {
        enum class Kind { loading, ready, noGmail, failed };
        Kind kind = Kind::loading;
        QString message;
        // Only for a transport failure that trying again may mend.
        bool retryable = false;

        bool operator==(const EmailsState&) const = default;
    };

    PersonDetailViewModel(Person person, std::shared_ptr<const PersonInteractionsServing> server,
                          std::shared_ptr<const EmailServing> mail, PersonPageCache& cache, QObject* parent = nullptr);

    const Person& person() const { return person_; }
    const Section<std::vector<PersonThread>>& threads() const { return threads_; }
    const Section<std::vector<MemoryItem>>& memories() const { return memories_; }
    const std::vector<EmailSearchItem>& emails() const { return emails_; }
    const EmailsState& emailsState() const { return emailsState_; }
    bool isLoadingMoreEmails() const { return isLoadingMoreEmails_; }
    const std::map<QString, PersonThreadLink>& threadLinks() const { return threadLinks_; }
    const std::optional<QString>& moreEmailsProblem() const { return moreEmailsProblem_; }
    const std::optional<QString>& nextCursor() const { return nextCursor_; }

    // "(from:a OR to:a OR cc:a OR …)" over the first eight valid addresses; none without one.
    static std::optional<QString> gmailQuery(const Person& person);
    static EmailsState emailsState(const std::exception_ptr& error);

    // From a fresh snapshot (then what it lacks, one after the other), else both parts at once.
    QCoro::Task<void> load();
    // Both sections back to loading, then fetched again.
    QCoro::Task<void> reloadInteractions();
    // The first page again; the page's retry sets the state to loading first (setEmailsLoading).
    QCoro::Task<void> loadEmails();
    QCoro::Task<void> loadMoreEmails();
    void setEmailsLoading();
    // Starts the next page when the row is one of the last five.
    void emailRowAppeared(const EmailSearchItem& email);

signals:
    void threadsChanged();
    void memoriesChanged();
    void emailsChanged();
    void emailsStateChanged();
    void isLoadingMoreEmailsChanged();
    void threadLinksChanged();
    void moreEmailsProblemChanged();

private:
    QCoro::Task<void> loadInteractions();
    QCoro::Task<void> resolveThreadLinks(std::vector<EmailSearchItem> emails);
    QCoro::Task<void> loadMissing(PersonPageCache::Snapshot snapshot);
    void apply(const PersonPageCache::Snapshot& snapshot);
    void storeSnapshot();
    // The cache was emptied for another account since this page was made: its results go nowhere.
    bool outdated() const { return cache_.epoch() != epoch_; }
    EmailSearchRequest emailRequest(const QString& query, std::optional<QString> cursor) const;

    void setInteractions(Section<std::vector<PersonThread>> threads, Section<std::vector<MemoryItem>> memories);
    void setEmailsState(EmailsState state);
    void setLoadingMore(bool loading);
    void setMoreEmailsProblem(std::optional<QString> problem);

    Person person_;
    Section<std::vector<PersonThread>> threads_;
    Section<std::vector<MemoryItem>> memories_;
    std::vector<EmailSearchItem> emails_;
    EmailsState emailsState_;
    bool isLoadingMoreEmails_ = false;
    std::map<QString, PersonThreadLink> threadLinks_;
    std::optional<QString> moreEmailsProblem_;
    std::shared_ptr<const PersonInteractionsServing> server_;
    std::shared_ptr<const EmailServing> mail_;
    PersonPageCache& cache_;
    quint64 epoch_;
    std::optional<QString> nextCursor_;
    std::optional<PersonInteractions> loadedInteractions_;
    bool emailsLoaded_ = false;
};

} // namespace keldra
