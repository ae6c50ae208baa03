#include "threads/ThreadDetailFetching.h"

#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"

namespace keldra {

namespace {

// A free coroutine: the fetcher may go before the reply arrives; the owned client copy keeps the
// transport alive.
QCoro::Task<ThreadDetailResponse> readThread(APIClient client, QString id)
{
    const ThreadEndpoints endpoints(client);
    co_return co_await endpoints.thread(std::move(id));
}

} // namespace

QCoro::Task<ThreadDetailResponse> APIThreadDetailFetcher::threadDetail(QString id, QObject* owner)
{
    return readThread(client_->ownedBy(owner), std::move(id));
}

} // namespace keldra
