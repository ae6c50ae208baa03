/*
 * Keeps a list of archived threads in step with the backend while requests overlap with user
 * actions and sign-out. Loads and restores are coroutines that note the generation before they
 * wait and compare it afterwards; a mismatch means reset() ran and the list state must be left
 * alone. Restores change the list first and undo that change on failure. Setters emit their change
 * signals, so views follow the signals rather than the requests.
 */
#include "threads/ArchivedThreadsModel.h"

#include "api/catalog/ThreadEndpoints.h"
#include "app/AppState.h"
#include "core/Detached.h"


#include <algorithm>
#include <exception>
#include <optional>

namespace keldra {

namespace {

bool holds(const std::vector<ArchivedThreadItem>& items, const QString& id)
{
    return std::any_of(items.begin(), items.end(), [&](const ArchivedThreadItem& item) { return item.id == id; });
}

} // namespace

ArchivedThreadsModel& ArchivedThreadsModel::shared(AppState& state)
{
    // The model is found again by type among the state's direct children, so no separate pointer
    // is kept and Qt's parent ownership deletes it along with the state.
    if (auto* existing = state.findChild<ArchivedThreadsModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new ArchivedThreadsModel(&state);
    connect(&state, &AppState::signedOut, model, &ArchivedThreadsModel::reset);
    return *model;
}

void ArchivedThreadsModel::setIsLoading(bool loading)
{
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void ArchivedThreadsModel::setRestoringIds(std::set<QString> ids)
{
    if (ids == restoringIds_)
        return;
    restoringIds_ = std::move(ids);
    emit restoringIdsChanged();
}

void ArchivedThreadsModel::setItems(std::vector<ArchivedThreadItem> items)
{
    items_ = std::move(items);
    emit itemsChanged();
}

QCoro::Task<void> ArchivedThreadsModel::load()
{
    if (!api_)
        co_return;
    const std::shared_ptr<APIClient> client = api_;
    const ThreadEndpoints endpoints(*client);
    // Taken before the wait: comparing it later is the one way to notice that reset() ran in
    // between.
    const quint64 generation = generation_;
    const Bound bound(this);
    setIsLoading(true);
    std::optional<std::vector<ArchivedThreadItem>> reply;
    // After a failure the list keeps what it showed; the next load tries again.
    std::exception_ptr failure;
    co_await bound(keepingFailure(endpoints.archivedThreads(), reply, failure));
    // Leaving without touching isLoading_ is right here, because reset() has already cleared it
    // and a newer load may have set it again.
    if (generation != generation_)
        co_return;
    if (reply)
        setItems(std::move(*reply));
    setIsLoading(false);
}

namespace {

QCoro::Task<void> confirmRestore(const ThreadEndpoints& endpoints, QString id)
{
    co_await endpoints.restoreThread(id);
}

} // namespace

QCoro::Task<bool> ArchivedThreadsModel::restore(QString id)
{
    // The id stays in restoringIds_ until the reply is handled, so a second request for the same
    // thread is turned away.
    if (!api_ || restoringIds_.count(id))
        co_return false;
    const auto found = std::find_if(items_.begin(), items_.end(),
        [&](const ArchivedThreadItem& item) { return item.id == id; });
    if (found == items_.end())
        co_return false;
    const std::shared_ptr<APIClient> client = api_;
    const ThreadEndpoints endpoints(*client);
    const quint64 generation = generation_;
    const Bound bound(this);
    // The item and its index are saved now because setItems() below replaces the vector, after
    // which the iterator is no longer valid.
    ArchivedThreadItem kept = *found;
    const auto position = static_cast<std::size_t>(found - items_.begin());
    std::set<QString> restoring = restoringIds_;
    restoring.insert(id);
    setRestoringIds(std::move(restoring));
    std::vector<ArchivedThreadItem> remaining = items_;
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
    setItems(std::move(remaining));

    // A reply without "success" fails to decode: the backend did not confirm the restore. The
    // caller tells the user when it gets false.
    std::exception_ptr failure;
    co_await bound(keepingFailure(confirmRestore(endpoints, id), failure));
    const bool restored = !failure;
    // After a reset the caller still learns the outcome, but neither the row nor the restoring ids
    // are touched: both were cleared with the old list.
    if (generation != generation_)
        co_return restored;
    if (!restored)
        putBack(std::move(kept), position);
    endRestore(id);
    co_return restored;
}

void ArchivedThreadsModel::putBack(ArchivedThreadItem item, std::size_t position)
{
    // A reload meanwhile may have brought the Thread back already.
    if (holds(items_, item.id))
        return;
    std::vector<ArchivedThreadItem> items = items_;
    // The list may have shrunk while the request ran, so the index is capped: a row taken from
    // index 4 goes to the end of a list that now holds 2.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(position, items.size())), std::move(item));
    setItems(std::move(items));
}

void ArchivedThreadsModel::endRestore(const QString& id)
{
    std::set<QString> restoring = restoringIds_;
    restoring.erase(id);
    setRestoringIds(std::move(restoring));
}

void ArchivedThreadsModel::reset()
{
    // Raised before any signal goes out, so requests already waiting count as stale by the time
    // listeners react.
    ++generation_;
    if (!items_.empty()) {
        items_.clear();
        emit itemsChanged();
    }
    setIsLoading(false);
    setRestoringIds({});
    api_.reset();
}

} // namespace keldra
