#include "threads/ThreadDetailFetching.h"

#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"

namespace keldra {

namespace {

// A free coroutine: the fetcher may go before the reply arrives, the client may not.
QCoro::Task<ThreadDetailResponse> readThread(std::shared_ptr<APIClient> client, QString id)
{
    const ThreadEndpoints endpoints(*client);
    co_return co_await endpoints.thread(std::move(id));
}

} // namespace

QCoro::Task<ThreadDetailResponse> APIThreadDetailFetcher::threadDetail(QString id)
{
    return readThread(client_, std::move(id));
}

} // namespace keldra
