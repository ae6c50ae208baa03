/*
 * Sends the list model's requests through ThreadEndpoints and turns their failures into model
 * state or an empty answer. Each request runs in a free coroutine holding its own share of the
 * client, which the public methods wrap in keepingFailure so that they can look at the exception
 * afterwards. A reindex that succeeds goes on to a refresh. Without a client the methods return at
 * once.
 */
#include "threads/ThreadsViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/ThreadEndpoints.h"
#include "core/Detached.h"

namespace keldra {

namespace {

// The refresh asks for the first page only: the list itself comes from the synced table.
constexpr qint64 refreshPageSize = 30;

// The client comes by value so that the coroutine's frame keeps it alive across the wait;
// endpoints only refers to it. The page itself is dropped.
QCoro::Task<void> pageOfThreads(std::shared_ptr<APIClient> client)
{
    const ThreadEndpoints endpoints(*client);
    co_await endpoints.threads(std::nullopt, refreshPageSize);
}

QCoro::Task<void> reindexAll(std::shared_ptr<APIClient> client, ThreadRefreshChoice choice,
                             ThreadsViewModel::ReindexPolling polling)
{
    const ThreadEndpoints endpoints(*client);
    co_await endpoints.reindexThreads(choice, polling.interval, polling.maxPolls);
}

// The status is written into the caller's frame, so the caller must wait for the end before
// reading it or returning.
QCoro::Task<void> readStatus(std::shared_ptr<APIClient> client, std::optional<ThreadsRegenerationStatus>& status)
{
    const ThreadEndpoints endpoints(*client);
    status = co_await endpoints.threadsRegenerationStatus();
}

} // namespace

QCoro::Task<void> ThreadsViewModel::refresh()
{
    if (!apiClient_)
        co_return;
    std::exception_ptr ignored;
    auto requesting = keepingFailure(pageOfThreads(apiClient_), ignored);
    co_await std::move(requesting);
}

QCoro::Task<void> ThreadsViewModel::reindex(ThreadRefreshChoice choice)
{
    if (!apiClient_)
        co_return;
    // The lines after each wait touch the model, so both waits go through Bound, which ends the
    // work there if the model is gone.
    const Bound bound(this);
    setIsReindexing(true);
    std::exception_ptr failure;
    auto reindexing = bound(keepingFailure(reindexAll(apiClient_, choice, reindexPolling_), failure));
    co_await std::move(reindexing);
    if (!failure) {
        auto refreshing = bound(refresh());
        co_await std::move(refreshing);
    }
    else if (!isCancellation(failure))
        setError(describe(failure));
    setIsReindexing(false);
}

QCoro::Task<std::optional<ThreadsRegenerationStatus>> ThreadsViewModel::fetchRegenerationStatus()
{
    if (!apiClient_)
        co_return std::nullopt;
    std::optional<ThreadsRegenerationStatus> status;
    std::exception_ptr failure;
    auto reading = keepingFailure(readStatus(apiClient_, status), failure);
    co_await std::move(reading);
    // A failed read gives the same empty answer as a missing client, and sets no error on the
    // model.
    if (failure)
        co_return std::nullopt;
    co_return status;
}

} // namespace keldra
