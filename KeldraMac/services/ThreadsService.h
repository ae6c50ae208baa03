#pragma once

#include <memory>
#include <utility>

namespace keldra {

class APITransport;

// The backend's threads; it holds only the shared transport for now.
class ThreadsService {
public:
    explicit ThreadsService(std::shared_ptr<APITransport> transport) : transport_(std::move(transport)) {}

    const std::shared_ptr<APITransport>& transport() const { return transport_; }

private:
    std::shared_ptr<APITransport> transport_;
};

} // namespace keldra
