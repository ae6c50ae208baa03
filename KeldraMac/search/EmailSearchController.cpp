#include "search/EmailSearchController.h"

#include "api/catalog/EmailServing.h"
#include "core/AwaitInto.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Graphemes.h"
#include "core/StoreIfChanged.h"

#include <QCoroTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

const QSet<QString>& gmailOperators()
{
    static const QSet<QString> operators{
        "from", "to", "cc", "bcc", "subject", "label", "in", "is", "has", "filename", "after", "before",
        "older", "newer", "older_than", "newer_than", "larger", "smaller", "size", "category", "list",
        "deliveredto", "rfc822msgid",
    };
    return operators;
}

bool searchWordIsOperator(QStringView word)
{
    while (!word.isEmpty() && (word.front() == u'-' || word.front() == u'(' || word.front() == u'{' || word.front() == u'"'))
        word = word.sliced(1);
    const qsizetype colon = word.indexOf(u':');
    if (colon < 0)
        return false;
    const QString key = word.first(colon).toString().toLower();
    QStringView value = word.sliced(colon + 1);
    const auto closing = [](QChar c) { return c == u')' || c == u'}' || c == u'"'; };
    while (!value.isEmpty() && closing(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && closing(value.back()))
        value.chop(1);
    return !value.isEmpty() && gmailOperators().contains(key);
}

std::vector<EmailSearchItem> withoutDuplicateItems(std::vector<EmailSearchItem> items)
{
    QSet<QString> seen;
    std::vector<EmailSearchItem> kept;
    kept.reserve(items.size());
    for (EmailSearchItem& item : items) {
        const QString id = item.id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.push_back(std::move(item));
    }
    return kept;
}

QCoro::Task<void> searchTimerSleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace

namespace email_search_mode {
QString toRaw(EmailSearchMode mode)
{
    return mode == EmailSearchMode::meaning ? QStringLiteral("meaning") : QStringLiteral("gmail");
}

std::optional<EmailSearchMode> fromRaw(const QString& raw)
{
    if (raw == QLatin1String("meaning"))
        return EmailSearchMode::meaning;
    if (raw == QLatin1String("gmail"))
        return EmailSearchMode::gmail;
    return std::nullopt;
}
} // namespace email_search_mode

EmailSearchController::EmailSearchController(QObject* parent) : QObject(parent), sleep_(searchTimerSleep) {}

EmailSearchController::~EmailSearchController() = default;

void EmailSearchController::setService(std::shared_ptr<const EmailServing> service)
{
    service_ = std::move(service);
    Q_EMIT serviceChanged();
}

void EmailSearchController::setPreferredMode(EmailSearchMode mode)
{
    if (storeIfChanged(preferredMode_, mode))
        Q_EMIT preferredModeChanged();
}

void EmailSearchController::setModeOverride(std::optional<EmailSearchMode> mode)
{
    if (!storeIfChanged(modeOverride_, mode))
        return;
    Q_EMIT modeOverrideChanged();
    restart(false);
}

void EmailSearchController::setSelectedAccountIds(std::set<QString> ids)
{
    if (!storeIfChanged(selectedAccountIds_, std::move(ids)))
        return;
    Q_EMIT selectedAccountIdsChanged();
    restart(false);
}

void EmailSearchController::setQuery(QString query)
{
    if (storeIfChanged(query_, std::move(query)))
        Q_EMIT queryChanged();
}

void EmailSearchController::setPhase(Phase phase)
{
    if (storeIfChanged(phase_, phase))
        Q_EMIT phaseChanged();
}

void EmailSearchController::setItems(std::vector<EmailSearchItem> items)
{
    if (storeIfChanged(items_, std::move(items)))
        Q_EMIT itemsChanged();
}

void EmailSearchController::setFailure(std::optional<EmailFailure> failure)
{
    if (storeIfChanged(failure_, std::move(failure)))
        Q_EMIT failureChanged();
}

void EmailSearchController::setLoadingMore(bool loading, std::optional<EmailFailure> failure)
{
    const bool changed = storeIfChanged(isLoadingMore_, loading);
    if (storeIfChanged(loadMoreFailure_, std::move(failure)) || changed)
        Q_EMIT loadingMoreChanged();
}

void EmailSearchController::setCapabilities(std::optional<EmailCapabilities> capabilities, std::optional<bool> available)
{
    const bool changed = storeIfChanged(capabilities_, std::move(capabilities));
    if (storeIfChanged(isAvailable_, available) || changed)
        Q_EMIT capabilitiesChanged();
}

template <class T>
void EmailSearchController::setResult(T& field, T value)
{
    if (storeIfChanged(field, std::move(value)))
        Q_EMIT resultsChanged();
}

void EmailSearchController::update(const QString& query, qint64 limit)
{
    const bool differs = query != query_ || limit != limit_;
    setQuery(query);
    limit_ = limit;
    if (query_.trimmed().isEmpty())
        setModeOverride(std::nullopt);
    if (differs)
        restart(false);
}

void EmailSearchController::restart(bool immediately)
{
    ++generation_;
    task_.reset();
    clearResults();
    const QString trimmed = query_.trimmed();
    if (characterCount(trimmed) < minimumQueryCharacters || isAvailable_ != true || !service_) {
        setPhase(Phase::idle);
        return;
    }
    setPhase(Phase::loading);
    const qint64 task = ++tasksStarted_;
    task_ = task;
    const std::chrono::milliseconds delay = immediately ? std::chrono::milliseconds(0) : debounce_;
    const qint64 generation = generation_;
    detach(this, [this, delay, trimmed, generation, task](Bound bound) -> QCoro::Task<void> {
        co_await bound(runDebounced(delay, trimmed, generation, task));
    }, QStringLiteral("EmailSearch"));
}

QCoro::Task<void> EmailSearchController::runDebounced(std::chrono::milliseconds delay, QString query,
                                                      qint64 generation, qint64 task)
{
    const Bound bound(this);
    if (delay > std::chrono::milliseconds(0)) {
        std::exception_ptr interrupted;
        auto sleeping = keepingFailure(sleep_(delay), interrupted);
        co_await bound(std::move(sleeping));
    }
    if (task_ != task)
        co_return;
    co_await bound(perform(std::move(query), generation, task));
    if (task_ == task)
        task_.reset();
}

QCoro::Task<void> EmailSearchController::perform(QString query, qint64 generation, qint64 task)
{
    const auto service = service_;
    if (!service)
        co_return;
    const EmailSearchMode searchMode = mode(query);
    if (searchMode == EmailSearchMode::meaning && !semanticOffered()) {
        if (generation != generation_)
            co_return;
        setResult(executedMode_, std::optional<EmailSearchMode>(EmailSearchMode::meaning));
        setResult(semantic_, std::optional<EmailSemanticState>(EmailSemanticState{QStringLiteral("unavailable"), {}}));
        setPhase(Phase::loaded);
        co_return;
    }
    EmailSearchRequest request = makeRequest(query, searchMode, std::nullopt);
    const Bound bound(this);
    std::optional<EmailSearchResponse> response;
    std::exception_ptr failure;
    auto searching = keepingFailure(awaitInto(service->searchEmails(request), response), failure);
    co_await bound(std::move(searching));
    if (generation != generation_ || task_ != task)
        co_return;
    if (failure)
        applyFailure(failure);
    else
        apply(*response, searchMode, std::move(request));
}

EmailSearchRequest EmailSearchController::makeRequest(const QString& query, EmailSearchMode mode,
                                                      std::optional<QString> cursor) const
{
    EmailSearchRequest request;
    request.mode = mode == EmailSearchMode::meaning ? QStringLiteral("semantic") : QStringLiteral("native");
    if (!selectedAccountIds_.empty())
        request.accountIds = std::vector<QString>(selectedAccountIds_.begin(), selectedAccountIds_.end());
    if (mode == EmailSearchMode::gmail)
        request.gmailQuery = query;
    else
        request.semanticText = query;
    request.limit = limit_;
    request.cursor = std::move(cursor);
    return request;
}

void EmailSearchController::apply(const EmailSearchResponse& response, EmailSearchMode mode, EmailSearchRequest request)
{
    setItems(withoutDuplicateItems(response.items));
    setResult(accounts_, response.accounts);
    setResult(semantic_, response.semantic);
    setResult(coverage_, std::optional<EmailSemanticCoverage>(response.coverage.semantic));
    setResult(executedMode_, std::optional<EmailSearchMode>(mode));
    setResult(partial_, response.partial);
    setResult(nextCursor_, response.nextCursor);
    setResult(lastRequest_, std::optional<EmailSearchRequest>(std::move(request)));
    setFailure(std::nullopt);
    setPhase(Phase::loaded);
    if (selectedAccountIds_.empty())
        setResult(knownAccounts_, response.accounts);
}

void EmailSearchController::applyFailure(const std::exception_ptr& error)
{
    EmailFailure failure = EmailFailure::from(error);
    if (failure.kind() == EmailFailure::Kind::disabled)
        setCapabilities(capabilities_, false);
    setFailure(std::move(failure));
    setPhase(Phase::loaded);
}

QCoro::Task<void> EmailSearchController::loadMore()
{
    const auto service = service_;
    if (!service || !nextCursor_ || !lastRequest_ || isLoadingMore_)
        co_return;
    const qint64 generation = generation_;
    setLoadingMore(true, std::nullopt);
    EmailSearchRequest request = *lastRequest_;
    request.cursor = nextCursor_;
    const Bound bound(this);
    std::optional<EmailSearchResponse> response;
    std::exception_ptr failure;
    auto searching = keepingFailure(awaitInto(service->searchEmails(request), response), failure);
    co_await bound(std::move(searching));
    if (generation != generation_)
        co_return;
    if (failure)
        setLoadingMore(false, EmailFailure::from(failure));
    else {
        applyMore(*response);
        setLoadingMore(false, std::nullopt);
    }
}

void EmailSearchController::applyMore(const EmailSearchResponse& response)
{
    std::vector<EmailSearchItem> items = items_;
    items.insert(items.end(), response.items.begin(), response.items.end());
    setItems(withoutDuplicateItems(std::move(items)));
    setResult(nextCursor_, response.nextCursor);
    setResult(partial_, partial_ || response.partial);
    if (!response.accounts.empty())
        setResult(accounts_, response.accounts);
}

void EmailSearchController::cancel()
{
    ++generation_;
    task_.reset();
    setPhase(Phase::idle);
    clearResults();
}

void EmailSearchController::clearResults()
{
    setItems({});
    setResult(accounts_, {});
    setResult(semantic_, {});
    setResult(coverage_, {});
    setResult(executedMode_, {});
    setFailure(std::nullopt);
    setResult(nextCursor_, {});
    setResult(lastRequest_, {});
    setResult(partial_, false);
    setLoadingMore(false, std::nullopt);
}

void EmailSearchController::switchToGmail()
{
    setModeOverride(EmailSearchMode::gmail);
}

void EmailSearchController::loadCachedCapabilities()
{
    if (capabilities_ || !capabilityStore_)
        return;
    if (const std::optional<EmailCapabilities> cached = EmailCapabilities::stored(*capabilityStore_))
        setCapabilities(cached, cached->native);
}

QCoro::Task<void> EmailSearchController::refreshCapabilities()
{
    const auto service = service_;
    if (!service)
        co_return;
    const Bound bound(this);
    std::optional<EmailCapabilities> capabilities;
    std::exception_ptr failure;
    auto reading = keepingFailure(awaitInto(service->emailCapabilities(), capabilities), failure);
    co_await bound(std::move(reading));
    if (failure)
        applyCapabilitiesFailure(failure);
    else
        applyCapabilities(*capabilities);
}

void EmailSearchController::applyCapabilities(const EmailCapabilities& capabilities)
{
    const bool changed = capabilities_ != capabilities;
    setCapabilities(capabilities, capabilities.native);
    if (capabilityStore_)
        capabilities.store(*capabilityStore_);
    if ((changed || phase_ == Phase::idle) && !query_.trimmed().isEmpty())
        restart(true);
}

void EmailSearchController::applyCapabilitiesFailure(const std::exception_ptr& error)
{
    if (EmailFailure::from(error).kind() != EmailFailure::Kind::disabled)
        return;
    setCapabilities(capabilities_, false);
    if (capabilityStore_)
        EmailCapabilities::forget(*capabilityStore_);
}

bool EmailSearchController::semanticOffered() const
{
    return capabilities_ && capabilities_->semantic;
}

EmailSearchMode EmailSearchController::mode(const QString& trimmedQuery) const
{
    if (modeOverride_)
        return *modeOverride_;
    if (containsGmailOperator(trimmedQuery))
        return EmailSearchMode::gmail;
    if (preferredMode_ == EmailSearchMode::meaning && !semanticOffered())
        return EmailSearchMode::gmail;
    return preferredMode_;
}

std::vector<EmailSearchMode> EmailSearchController::modes() const
{
    std::vector<EmailSearchMode> list{preferredMode_};
    for (const EmailSearchMode other : {EmailSearchMode::meaning, EmailSearchMode::gmail}) {
        if (other != preferredMode_)
            list.push_back(other);
    }
    return list;
}

bool EmailSearchController::queryUsesGmailOperators() const
{
    return !modeOverride_ && containsGmailOperator(query_.trimmed());
}

bool EmailSearchController::containsGmailOperator(const QString& text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        if (i > start && searchWordIsOperator(QStringView(text).sliced(start, i - start)))
            return true;
        start = i + 1;
    }
    return false;
}

std::vector<EmailAccountState> EmailSearchController::unavailableAccounts() const
{
    std::vector<EmailAccountState> unavailable;
    std::copy_if(accounts_.begin(), accounts_.end(), std::back_inserter(unavailable),
                 [](const EmailAccountState& account) { return account.nativeState == QLatin1String("unavailable"); });
    return unavailable;
}

bool EmailSearchController::needsReconnect() const
{
    const std::vector<EmailAccountState> unavailable = unavailableAccounts();
    return std::any_of(unavailable.begin(), unavailable.end(),
                       [](const EmailAccountState& account) { return account.reconnect.value_or(false); });
}

EmailSearchController::Status EmailSearchController::status() const
{
    using Kind = Status::Kind;
    if (failure_)
        return {Kind::failed, failure_};
    if (phase_ == Phase::idle)
        return {Kind::idle, {}};
    if (!items_.empty())
        return {Kind::results, {}};
    if (phase_ == Phase::loading)
        return {Kind::searching, {}};
    if (executedMode_ != EmailSearchMode::meaning) {
        const bool allUnavailable = !accounts_.empty() && unavailableAccounts().size() == accounts_.size();
        return {allUnavailable ? Kind::accountsUnavailable : Kind::noResults, {}};
    }
    if (semantic_ && semantic_->state == QLatin1String("no_index"))
        return {Kind::notIndexed, {}};
    if (semantic_ && semantic_->state == QLatin1String("unavailable"))
        return {Kind::meaningUnavailable, {}};
    return {Kind::noResults, {}};
}

std::optional<QString> EmailSearchController::coverageText() const
{
    if (executedMode_ != EmailSearchMode::meaning)
        return std::nullopt;
    const Status::Kind kind = status().kind;
    if (kind != Status::Kind::results && kind != Status::Kind::noResults)
        return std::nullopt;
    if (coverage_ && coverage_->selectionPolicy && !coverage_->selectionPolicy->isEmpty())
        return QStringLiteral("Meaning search covers: ") + *coverage_->selectionPolicy;
    return QStringLiteral("Meaning search covers only part of your mailbox.");
}

} // namespace keldra
