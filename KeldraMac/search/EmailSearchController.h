#pragma once

#include "api/catalog/EmailFailure.h"
#include "api/models/EmailCapabilities.h"
#include "api/models/EmailSearchRequest.h"
#include "api/models/EmailSearchResponse.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

class Defaults;
class EmailServing;

enum class EmailSearchMode { meaning, gmail };

namespace email_search_mode {
QString toRaw(EmailSearchMode mode);
std::optional<EmailSearchMode> fromRaw(const QString& raw);
} // namespace email_search_mode

// Email search as the launcher and global search show it: the query as typed, meaning or Gmail
// search, a debounce, one search at a time, pages through a server cursor, and the capabilities
// kept in the defaults. A reply is applied only while its generation is current: every restart and
// cancel advances it. Setters notify only on a change. Main thread only.
class EmailSearchController : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, loading, loaded };

    struct Status {
        enum class Kind { idle, searching, accountsUnavailable, notIndexed, meaningUnavailable, noResults, results, failed };
        Kind kind = Kind::idle;
        std::optional<EmailFailure> failure;

        bool operator==(const Status&) const = default;
    };

    // Sleeps for the debounce; the default waits on a timer.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr int minimumQueryCharacters = 2;

    explicit EmailSearchController(QObject* parent = nullptr);
    ~EmailSearchController() override;

    // Assigning always notifies.
    const std::shared_ptr<const EmailServing>& service() const { return service_; }
    void setService(std::shared_ptr<const EmailServing> service);
    std::chrono::milliseconds debounce() const { return debounce_; }
    void setDebounce(std::chrono::milliseconds debounce) { debounce_ = debounce; }
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    EmailSearchMode preferredMode() const { return preferredMode_; }
    void setPreferredMode(EmailSearchMode mode);
    void setCapabilityStore(Defaults* store) { capabilityStore_ = store; }
    qint64 limit() const { return limit_; }
    void setLimit(qint64 limit) { limit_ = limit; }

    const std::optional<EmailCapabilities>& capabilities() const { return capabilities_; }
    std::optional<bool> isAvailable() const { return isAvailable_; }
    const std::optional<EmailSearchMode>& modeOverride() const { return modeOverride_; }
    // Restarts the search when the value changes.
    void setModeOverride(std::optional<EmailSearchMode> mode);
    const std::set<QString>& selectedAccountIds() const { return selectedAccountIds_; }
    void setSelectedAccountIds(std::set<QString> ids);
    const QString& query() const { return query_; }
    // Only stores it; typing goes through update().
    void setQuery(QString query);

    Phase phase() const { return phase_; }
    const std::vector<EmailSearchItem>& items() const { return items_; }
    const std::vector<EmailAccountState>& accounts() const { return accounts_; }
    const std::vector<EmailAccountState>& knownAccounts() const { return knownAccounts_; }
    const std::optional<EmailSemanticState>& semantic() const { return semantic_; }
    const std::optional<EmailSemanticCoverage>& coverage() const { return coverage_; }
    const std::optional<EmailSearchMode>& executedMode() const { return executedMode_; }
    bool partial() const { return partial_; }
    const std::optional<EmailFailure>& failure() const { return failure_; }
    const std::optional<QString>& nextCursor() const { return nextCursor_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::optional<EmailFailure>& loadMoreFailure() const { return loadMoreFailure_; }
    qint64 generation() const { return generation_; }
    const std::optional<EmailSearchRequest>& lastRequest() const { return lastRequest_; }

    // Typing: restarts with the debounce when the query or the limit changed.
    void update(const QString& query, qint64 limit);
    void restart(bool immediately);
    void cancel();
    void switchToGmail();
    void loadCachedCapabilities();
    QCoro::Task<void> refreshCapabilities();
    QCoro::Task<void> loadMore();

    EmailSearchMode mode(const QString& trimmedQuery) const;
    std::vector<EmailSearchMode> modes() const;
    bool queryUsesGmailOperators() const;
    static bool containsGmailOperator(const QString& text);
    std::vector<EmailAccountState> unavailableAccounts() const;
    bool needsReconnect() const;
    Status status() const;
    std::optional<QString> coverageText() const;

Q_SIGNALS:
    void serviceChanged();
    void preferredModeChanged();
    void capabilitiesChanged();
    void modeOverrideChanged();
    void selectedAccountIdsChanged();
    void queryChanged();
    void phaseChanged();
    void itemsChanged();
    // The accounts, the known accounts, the meaning-search state and coverage, the executed mode,
    // partial, the cursor or the last request.
    void resultsChanged();
    void failureChanged();
    // isLoadingMore or loadMoreFailure.
    void loadingMoreChanged();

private:
    void clearResults();
    QCoro::Task<void> perform(QString query, qint64 generation, qint64 task);
    QCoro::Task<void> runDebounced(std::chrono::milliseconds delay, QString query, qint64 generation, qint64 task);
    EmailSearchRequest makeRequest(const QString& query, EmailSearchMode mode, std::optional<QString> cursor) const;
    void apply(const EmailSearchResponse& response, EmailSearchMode mode, EmailSearchRequest request);
    void applyMore(const EmailSearchResponse& response);
    void applyFailure(const std::exception_ptr& error);
    void applyCapabilities(const EmailCapabilities& capabilities);
    void applyCapabilitiesFailure(const std::exception_ptr& error);
    bool semanticOffered() const;
    void setPhase(Phase phase);
    void setItems(std::vector<EmailSearchItem> items);
    void setFailure(std::optional<EmailFailure> failure);
    void setLoadingMore(bool loading, std::optional<EmailFailure> failure);
    void setCapabilities(std::optional<EmailCapabilities> capabilities, std::optional<bool> available);
    template <class T>
    void setResult(T& field, T value);

    std::shared_ptr<const EmailServing> service_;
    std::chrono::milliseconds debounce_{500};
    Sleep sleep_;
    EmailSearchMode preferredMode_ = EmailSearchMode::meaning;
    Defaults* capabilityStore_ = nullptr;
    std::optional<EmailCapabilities> capabilities_;
    std::optional<bool> isAvailable_;
    std::optional<EmailSearchMode> modeOverride_;
    std::set<QString> selectedAccountIds_;
    QString query_;
    qint64 limit_ = 20;
    Phase phase_ = Phase::idle;
    std::vector<EmailSearchItem> items_;
    std::vector<EmailAccountState> accounts_;
    std::vector<EmailAccountState> knownAccounts_;
    std::optional<EmailSemanticState> semantic_;
    std::optional<EmailSemanticCoverage> coverage_;
    std::optional<EmailSearchMode> executedMode_;
    bool partial_ = false;
    std::optional<EmailFailure> failure_;
    std::optional<QString> nextCursor_;
    bool isLoadingMore_ = false;
    std::optional<EmailFailure> loadMoreFailure_;
    qint64 generation_ = 0;
    // The pending debounced search, by a number of its own; cancelling drops the number.
    std::optional<qint64> task_;
    qint64 tasksStarted_ = 0;
    std::optional<EmailSearchRequest> lastRequest_;
};

} // namespace keldra
