/*
 * Posts a new task through a client built for this one call; a failure is not caught and reaches
 * the caller.
 */
#include "tasks/TasksService.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<APITaskItem> TasksService::createTask(CreateTaskRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    co_return co_await client.post<APITaskItem>(QStringLiteral("/api/private/mobile/tasks"), std::move(request));
}

} // namespace keldra
