#pragma once

#include <memory>

namespace keldra {

class APIClient;

// The services of the signed-in program that views reach through their owner. Holds the backend
// client for now; the account's database and background services join it as they are built.
class AppDependencies {
public:
    explicit AppDependencies(std::shared_ptr<APIClient> apiClient);

    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }

private:
    std::shared_ptr<APIClient> apiClient_;
};

} // namespace keldra
