#pragma once

#include "api/models/CodebaseWorker.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// The user's codebase workers, for whoever picks one.
class CodebaseWorkerListing {
public:
    virtual ~CodebaseWorkerListing() = default;
    // None when the backend has no worker list for the user (it answers 404).
    virtual QCoro::Task<std::optional<std::vector<CodebaseWorker>>> codebaseWorkers() = 0;
};

// GET "/api/private/mobile/codebase/workers", retried once.
class CodebaseWorkerEndpoints final : public CodebaseWorkerListing {
public:
    explicit CodebaseWorkerEndpoints(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<std::optional<std::vector<CodebaseWorker>>> codebaseWorkers() override;

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
