#pragma once

#include "api/models/CodebaseWorker.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// The user's worker computers. Sends through the client it is given, which must outlive every call.
class CodebaseWorkerEndpoints {
public:
    explicit CodebaseWorkerEndpoints(const APIClient& client) : client_(client) {}

    // None when the backend has no worker list for the user (it answers 404).
    QCoro::Task<std::optional<std::vector<CodebaseWorker>>> codebaseWorkers() const;

private:
    const APIClient& client_;
};

} // namespace keldra
