#include "api/catalog/CodebaseWorkerEndpoints.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

QCoro::Task<CodebaseWorkersResponse> readWorkers(const APIClient& client)
{
    co_return co_await client.get<CodebaseWorkersResponse>(QStringLiteral("/api/private/mobile/codebase/workers"));
}

} // namespace

QCoro::Task<std::optional<std::vector<CodebaseWorker>>> CodebaseWorkerEndpoints::codebaseWorkers() const
{
    std::optional<CodebaseWorkersResponse> response;
    std::exception_ptr failure;
    co_await keepingFailure(readWorkers(client_), response, failure);
    if (failure && !isServerStatus(failure, 404))
        std::rethrow_exception(failure);
    if (!response)
        co_return std::nullopt;
    co_return std::move(response->workers);
}

} // namespace keldra
