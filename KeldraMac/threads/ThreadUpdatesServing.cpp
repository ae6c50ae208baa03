/*
 * Passes the two update calls on to the thread endpoints. The members are plain functions that
 * copy the shared client into a free coroutine and return its task, so nothing that runs after the
 * call reads the server object.
 */
#include "threads/ThreadUpdatesServing.h"

#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"

namespace keldra {

namespace {

// A free coroutine: the server object may go before the reply arrives, the client may not.
QCoro::Task<CreatedThreadUpdate> sendUpdate(std::shared_ptr<APIClient> client, QString threadId, QString noteId,
                                            QString operationId)
{
    // The client is a by-value parameter, so the coroutine's frame owns a share of it and the
    // reference given to the endpoints holds until the reply is in.
    const ThreadEndpoints endpoints(*client);
    co_return co_await endpoints.createThreadUpdate(std::move(threadId), std::move(noteId), std::move(operationId));
}

QCoro::Task<std::optional<APISuccessSignal>> sendSignal(std::shared_ptr<APIClient> client, QString threadId,
                                                        APISuccessSignal signal, QString operationId)
{
    const ThreadEndpoints endpoints(*client);
    co_return co_await endpoints.sendThreadSignal(std::move(threadId), std::move(signal), std::move(operationId));
}

} // namespace

QCoro::Task<CreatedThreadUpdate> APIThreadUpdatesServer::createThreadUpdate(QString threadId, QString noteId,
                                                                            QString operationId)
{
    // client_ is read before the task is returned; a coroutine member would read it through an
    // object that may be gone.
    return sendUpdate(client_, std::move(threadId), std::move(noteId), std::move(operationId));
}

} // namespace keldra

namespace keldra {

QCoro::Task<std::optional<APISuccessSignal>> APIThreadUpdatesServer::sendThreadSignal(QString threadId,
                                                                                      SuccessSignalState state,
                                                                                      QString operationId)
{
    // The state is turned into its signal here, at the call, so the request carries the state as
    // it was then.
    return sendSignal(client_, std::move(threadId), state.toSignal(), std::move(operationId));
}

} // namespace keldra
