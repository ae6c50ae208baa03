#include "api/catalog/ThreadEndpoints.h"

#include "api/APIClient.h"
#include "api/models/ReindexJobResponse.h"
#include "api/models/ThreadReindexError.h"
#include "api/models/ThreadsRegenerationStatus.h"

#include "core/JsonCoder.h"

#include <QCoroTimer>

namespace keldra {

namespace {

// Every rebuild the program asks for covers this many documents and redoes Threads already built.
constexpr qint64 reindexLimit = 200;

const QString reindexStatusPath = QStringLiteral("/api/private/threads/status");

struct ReindexBody {
    ThreadRefreshChoice refresh;
};

void to_json(json::Json& j, const ReindexBody& body)
{
    j = json::Json::object();
    json::put(j, "limit", reindexLimit);
    json::put(j, "force", true);
    json::put(j, "refresh", thread_refresh_choice::toRaw(body.refresh));
}

} // namespace

QCoro::Task<void> ThreadEndpoints::reindexThreads(ThreadRefreshChoice mode, std::chrono::milliseconds pollInterval,
    qint64 maxPolls) const
{
    // The polls run after this object may be gone (callers often make it for one call): they
    // reach the client itself.
    const APIClient& client = client_;
    co_await client.post<ReindexJobResponse>(QStringLiteral("/api/private/threads"), ReindexBody{mode});
    // Counting up to the limit, rather than waiting to meet it, makes a negative count poll not at
    // all instead of for ever.
    for (qint64 poll = 1; poll <= maxPolls; ++poll) {
        co_await QCoro::sleepFor(pollInterval);
        const auto status = co_await client.get<ThreadsRegenerationStatus>(reindexStatusPath);
        if (status.state == ThreadsRegenerationStatus::State::completed)
            co_return;
        if (status.state == ThreadsRegenerationStatus::State::failed)
            throw ThreadReindexError::failed(status.error);
    }
    throw ThreadReindexError::timedOut();
}

QCoro::Task<ThreadsRegenerationStatus> ThreadEndpoints::threadsRegenerationStatus() const
{
    co_return co_await client_.get<ThreadsRegenerationStatus>(reindexStatusPath);
}

} // namespace keldra
