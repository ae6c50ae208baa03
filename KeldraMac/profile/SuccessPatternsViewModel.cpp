/*
 * Holds the list of patterns and the per-pattern state its views draw, and runs the requests that
 * change them. load fills the list and may open the focused pattern; opening a pattern fetches its
 * detail once; a review sends the version last seen and stores the detail that comes back. Each
 * coroutine keeps the client it started with and drops its reply if another has been set
 * meanwhile. State is changed first and signalled afterwards, so a slot reads the new values.
 */
#include "profile/SuccessPatternsViewModel.h"

#include "core/Detached.h"

#include <algorithm>

namespace keldra {

namespace {

const char evidenceFailure[] = "Could not load the evidence.";
const char conflictFailure[] = "This pattern changed since you opened it. Here is the latest version.";

using Kind = SuccessPatternOutcomeKind;

} // namespace

SuccessPatternsViewModel::SuccessPatternsViewModel(QObject* parent)
    : QObject(parent)
{
}

// Swaps the client and signals, nothing more: reading the patterns again takes a call to load.
// Requests in flight hold the old pointer and find that it no longer matches.
void SuccessPatternsViewModel::setClient(std::shared_ptr<SuccessPatternsClient> client)
{
    client_ = std::move(client);
    emit clientChanged();
}

QString SuccessPatternsViewModel::confirmation(SuccessPatternReview::Kind kind)
{
    switch (kind) {
    case SuccessPatternReview::Kind::keep:
        return QStringLiteral("Kept. Your agent will consider it where it fits.");
    case SuccessPatternReview::Kind::dismiss:
        return QStringLiteral("Dismissed. Keldra will not suggest it again.");
    case SuccessPatternReview::Kind::acceptRevision:
        return QStringLiteral("Updated to the revised reading.");
    case SuccessPatternReview::Kind::rejectRevision:
        return QStringLiteral("Kept your current version.");
    case SuccessPatternReview::Kind::refine:
        // A refinement takes the sentence after the switch, which also gives the function a return
        // on every path.
        break;
    }
    return QStringLiteral("Saved your version. Your agent will use it from now on.");
}

// Returns copies, so the result stays valid when the list is replaced. No list yet gives an empty
// result.
std::vector<SuccessPatternSummary> SuccessPatternsViewModel::visiblePatterns() const
{
    std::vector<SuccessPatternSummary> patterns;
    if (!list_)
        return patterns;
    for (const SuccessPatternSummary& pattern : list_->patterns) {
        if (!focus_ || pattern.id == *focus_)
            patterns.push_back(pattern);
    }
    // The stable form keeps the list's order inside both groups: proposed A, active B, dismissed
    // C, proposed D becomes B, C, A, D.
    std::stable_partition(patterns.begin(), patterns.end(), [](const SuccessPatternSummary& pattern) {
        return pattern.lifecycle != SuccessPatternLifecycle::proposed;
    });
    return patterns;
}

QCoro::Task<void> SuccessPatternsViewModel::load()
{
    const std::shared_ptr<SuccessPatternsClient> client = client_;
    if (!client) {
        setPhase(Phase::hidden);
        co_return;
    }
    // A reload leaves the phase alone while a list is there, so the patterns already shown do not
    // give way to a loading state.
    if (!list_)
        setPhase(Phase::loading);
    const Bound bound(this);
    auto listing = client->list();
    SuccessPatternOutcome<SuccessPatternList> outcome = co_await bound(std::move(listing));
    if (client != client_)
        co_return;
    switch (outcome.kind) {
    case Kind::ok: {
        setList(std::move(outcome.value));
        setPhase(Phase::ready);
        const bool focusListed = focus_ && std::any_of(list_->patterns.begin(), list_->patterns.end(),
                                                       [this](const SuccessPatternSummary& p) { return p.id == *focus_; });
        // toggleExpanded would close a pattern that is already open, so a reload must not call it
        // for one.
        if (focusListed && !expanded_.contains(*focus_)) {
            // The id is passed by value; focus_ may be changed by setFocus while the detail is
            // being fetched.
            auto opening = toggleExpanded(*focus_);
            co_await bound(std::move(opening));
        }
        break;
    }
    case Kind::disabled:
        setList(std::nullopt);
        setPhase(Phase::hidden);
        break;
    case Kind::failed:
    case Kind::conflict:
        // A failed reload keeps the earlier list and its phase; the failed phase is for having
        // nothing to show.
        if (!list_)
            setPhase(Phase::failed);
        break;
    }
}

QCoro::Task<void> SuccessPatternsViewModel::toggleExpanded(QString id)
{
    // erase returns the number removed, so 1 means the pattern was open and is now closed.
    if (expanded_.erase(id)) {
        emit patternChanged(id);
        co_return;
    }
    expanded_.insert(id);
    emit patternChanged(id);
    // Details outlive closing: open, close and open again makes one request if the first
    // succeeded. After a failed one, opening again retries.
    if (details_.contains(id))
        co_return;
    const Bound bound(this);
    auto loading = loadDetail(id, false);
    co_await bound(std::move(loading));
}

void SuccessPatternsViewModel::startLoad()
{
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto loading = load();
        co_await bound(std::move(loading));
    }, QStringLiteral("SuccessPatterns"));
}

void SuccessPatternsViewModel::startToggleExpanded(QString id)
{
    detach(this, [this, id = std::move(id)](Bound bound) -> QCoro::Task<void> {
        auto toggling = toggleExpanded(id);
        co_await bound(std::move(toggling));
    }, QStringLiteral("SuccessPatterns"));
}

void SuccessPatternsViewModel::startReview(QString id, SuccessPatternReview action)
{
    detach(this, [this, id = std::move(id), action = std::move(action)](Bound bound) -> QCoro::Task<void> {
        auto reviewing = review(id, action);
        co_await bound(std::move(reviewing));
    }, QStringLiteral("SuccessPatterns"));
}

// keepFailure is true after a review conflict, so the sentence explaining it stays beside the
// newly fetched detail. If the fetch fails as well, the evidence sentence replaces it.
QCoro::Task<void> SuccessPatternsViewModel::loadDetail(QString id, bool keepFailure)
{
    const std::shared_ptr<SuccessPatternsClient> client = client_;
    if (!client)
        co_return;
    if (!keepFailure)
        setFailure(id, std::nullopt);
    const Bound bound(this);
    auto fetching = client->detail(id);
    SuccessPatternOutcome<SuccessPatternDetail> outcome = co_await bound(std::move(fetching));
    if (client != client_)
        co_return;
    switch (outcome.kind) {
    case Kind::ok:
        storeDetail(id, std::move(*outcome.value));
        break;
    case Kind::failed:
    case Kind::conflict:
        setFailure(id, QString::fromUtf8(evidenceFailure));
        break;
    case Kind::disabled:
        setPhase(Phase::hidden);
        break;
    }
}

QCoro::Task<void> SuccessPatternsViewModel::review(QString id, SuccessPatternReview action)
{
    const std::shared_ptr<SuccessPatternsClient> client = client_;
    if (!client)
        co_return;
    // The version comes from the loaded detail if there is one, else from the list. A pattern
    // found in neither cannot be reviewed, and the call ends without a signal.
    std::optional<qint64> version;
    if (const auto detail = details_.find(id); detail != details_.end()) {
        version = detail->second.summary.version;
    } else if (list_) {
        const auto listed = std::find_if(list_->patterns.begin(), list_->patterns.end(),
                                         [&id](const SuccessPatternSummary& p) { return p.id == id; });
        if (listed != list_->patterns.end())
            version = listed->version;
    }
    if (!version)
        co_return;
    // A refinement of nothing but spaces is dropped before any state is touched.
    if (action.kind == SuccessPatternReview::Kind::refine && action.statement.trimmed().isEmpty())
        co_return;
    // The old confirmation and failure go together with the busy mark, and one signal covers the
    // three changes.
    busy_.insert(id);
    messages_.erase(id);
    failures_.erase(id);
    emit patternChanged(id);
    const Bound bound(this);
    // Read before action is moved into the request, because the confirmation needs it afterwards.
    const SuccessPatternReview::Kind kind = action.kind;
    auto sending = client->review(id, std::move(action), *version);
    SuccessPatternOutcome<SuccessPatternDetail> outcome = co_await bound(std::move(sending));
    // Cleared ahead of the client check; otherwise a reply dropped there would leave the pattern
    // busy.
    busy_.erase(id);
    if (client != client_) {
        emit patternChanged(id);
        co_return;
    }
    switch (outcome.kind) {
    case Kind::ok:
        // Set before storeDetail, whose signal then announces the confirmation along with the new
        // detail.
        messages_[id] = confirmation(kind);
        storeDetail(id, std::move(*outcome.value));
        break;
    case Kind::failed:
        setFailure(id, outcome.message);
        break;
    // If version 3 was sent and the backend is at 4, the reload stores 4, and the next review
    // sends that.
    case Kind::conflict: {
        setFailure(id, QString::fromUtf8(conflictFailure));
        auto reloading = loadDetail(id, true);
        co_await bound(std::move(reloading));
        break;
    }
    case Kind::disabled:
        // setPhase says nothing about single patterns, so the cleared busy mark needs its own
        // signal.
        emit patternChanged(id);
        setPhase(Phase::hidden);
        break;
    }
}

// Puts a detail in place and carries its summary into the list, so the two agree on the version a
// review would send.
void SuccessPatternsViewModel::storeDetail(QString id, SuccessPatternDetail detail)
{
    // Copied first, since detail is moved from on the next line.
    const SuccessPatternSummary summary = detail.summary;
    details_[id] = std::move(detail);
    replaceSummary(summary);
    emit patternChanged(id);
}

void SuccessPatternsViewModel::replaceSummary(const SuccessPatternSummary& summary)
{
    if (!list_)
        return;
    // A summary equal to the listed one causes no listChanged, so opening an unchanged pattern
    // does not make views rebuild the list.
    bool changed = false;
    for (SuccessPatternSummary& pattern : list_->patterns) {
        if (pattern.id == summary.id && pattern != summary) {
            pattern = summary;
            changed = true;
        }
    }
    if (changed)
        emit listChanged();
}

// A sentence is stored and signalled every time; nullopt removes the entry and stays silent when
// there was none.
void SuccessPatternsViewModel::setFailure(const QString& id, std::optional<QString> failure)
{
    if (failure)
        failures_[id] = std::move(*failure);
    else if (!failures_.erase(id))
        return;
    emit patternChanged(id);
}

void SuccessPatternsViewModel::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit phaseChanged();
}

void SuccessPatternsViewModel::setList(std::optional<SuccessPatternList> list)
{
    if (list == list_)
        return;
    list_ = std::move(list);
    emit listChanged();
}

} // namespace keldra
