/*
 * Forwards each packet call to a PacketEndpoints made for that call on the shared client, and
 * hands back its reply. The strings are taken by value, so they live in the coroutine's frame
 * while it is suspended. Nothing is caught here, so an exception from the endpoint reaches whoever
 * awaits the task.
 */
#include "packets/APIPacketFetcher.h"

#include "api/APIClient.h"
#include "api/catalog/PacketEndpoints.h"

namespace keldra {

QCoro::Task<std::optional<PacketDocument>> APIPacketFetcher::packet(QString assetID)
{
    // The client stays alive across the await through this copy, whatever happens to the fetcher.
    const std::shared_ptr<APIClient> client = client_;
    // The temporary PacketEndpoints lives until the whole co_await expression ends, so it outlasts
    // the request.
    co_return co_await PacketEndpoints(*client).packet(std::move(assetID));
}

QCoro::Task<PacketDocument> APIPacketFetcher::editPullRequest(QString assetID, PacketPullRequestAction action, QString url)
{
    const std::shared_ptr<APIClient> client = client_;
    co_return co_await PacketEndpoints(*client).editPullRequest(std::move(assetID), action, std::move(url));
}

QCoro::Task<PacketDocument> APIPacketFetcher::saveFile(QString assetID, QString path, QString content, QString baseHash)
{
    const std::shared_ptr<APIClient> client = client_;
    co_return co_await PacketEndpoints(*client).saveFile(std::move(assetID), std::move(path), std::move(content),
                                                         std::move(baseHash));
}

QCoro::Task<PacketDocument> APIPacketFetcher::setTask(QString assetID, QString taskID, bool done)
{
    const std::shared_ptr<APIClient> client = client_;
    co_return co_await PacketEndpoints(*client).setTask(std::move(assetID), std::move(taskID), done);
}

} // namespace keldra
