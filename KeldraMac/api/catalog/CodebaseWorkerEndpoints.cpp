/*
 * Reads the worker list, turning a 404 into none and rethrowing any other failure.
 */
#include "api/catalog/CodebaseWorkerEndpoints.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// Holds its own share of the client, which therefore lives until the reply is in.
QCoro::Task<CodebaseWorkerList> readWorkers(std::shared_ptr<APIClient> client)
{
    co_return co_await client->get<CodebaseWorkerList>(QStringLiteral("/api/private/mobile/codebase/workers"));
}

} // namespace

QCoro::Task<std::optional<std::vector<CodebaseWorker>>> CodebaseWorkerEndpoints::codebaseWorkers()
{
    std::optional<CodebaseWorkerList> list;
    std::exception_ptr failure;
    co_await keepingFailure(readWorkers(client_), list, failure);
    if (failure && !isServerStatus(failure, 404))
        std::rethrow_exception(failure);
    // None differs from an empty list, which is returned as an empty vector.
    if (!list)
        co_return std::nullopt;
    co_return std::move(list->workers);
}

} // namespace keldra
