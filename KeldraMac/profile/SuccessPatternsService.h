#pragma once

#include <QString>

#include <memory>

namespace keldra {

class APIClient;

// The backend's success patterns endpoints: the client and the path prefix they live under.
struct SuccessPatternsService {
    static constexpr char profileBase[] = "/api/private/mobile/profile/success-patterns";

    std::shared_ptr<APIClient> api;
    QString base;
};

} // namespace keldra
