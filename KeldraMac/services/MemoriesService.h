#pragma once

#include <memory>
#include <utility>

namespace keldra {

class APITransport;

// The backend's memories; it holds only the shared transport for now.
class MemoriesService {
public:
    explicit MemoriesService(std::shared_ptr<APITransport> transport) : transport_(std::move(transport)) {}

    const std::shared_ptr<APITransport>& transport() const { return transport_; }

private:
    std::shared_ptr<APITransport> transport_;
};

} // namespace keldra
