#include "services/TasksService.h"

#include "api/APIClient.h"

namespace keldra {

QCoro::Task<APITaskItem> TasksService::createTask(CreateTaskRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    co_return co_await client.createTask(std::move(request));
}

} // namespace keldra
