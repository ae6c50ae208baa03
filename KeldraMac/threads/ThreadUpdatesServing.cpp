#include "threads/ThreadUpdatesServing.h"

#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"

namespace keldra {

namespace {

// A free coroutine: the server object may go before the reply arrives, the client may not.
QCoro::Task<CreatedThreadUpdate> sendUpdate(std::shared_ptr<APIClient> client, QString threadId, QString noteId,
                                            QString operationId)
{
    const ThreadEndpoints endpoints(*client);
    co_return co_await endpoints.createThreadUpdate(std::move(threadId), std::move(noteId), std::move(operationId));
}

} // namespace

QCoro::Task<CreatedThreadUpdate> APIThreadUpdatesServer::createThreadUpdate(QString threadId, QString noteId,
                                                                            QString operationId)
{
    return sendUpdate(client_, std::move(threadId), std::move(noteId), std::move(operationId));
}

} // namespace keldra
