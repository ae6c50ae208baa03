#pragma once

#include "api/models/APITaskItem.h"
#include "api/models/CreateTaskRequest.h"

#include <QCoroTask>

#include <memory>
#include <utility>

namespace keldra {

class APITransport;

// The backend's tasks and task plans; it holds only the shared transport.
class TasksService {
public:
    explicit TasksService(std::shared_ptr<APITransport> transport) : transport_(std::move(transport)) {}

    const std::shared_ptr<APITransport>& transport() const { return transport_; }

    // Creates a task; the backend answers with the new task. Not retried.
    QCoro::Task<APITaskItem> createTask(CreateTaskRequest request) const;

private:
    std::shared_ptr<APITransport> transport_;
};

} // namespace keldra
