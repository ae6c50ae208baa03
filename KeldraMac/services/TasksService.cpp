/*
 * Creates a task through a client built for the call on the shared transport; the coroutine keeps
 * it alive until the answer arrives.
 */
#include "services/TasksService.h"

#include "api/APIClient.h"
#include "api/catalog/AccountEndpoints.h"

namespace keldra {

QCoro::Task<APITaskItem> TasksService::createTask(CreateTaskRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    const AccountEndpoints account(client);
    co_return co_await account.createTask(std::move(request));
}

} // namespace keldra
