#pragma once

#include "api/models/CreateAssetRequest.h"
#include "api/models/CreateAssetResponse.h"

#include <QCoroTask>

#include <memory>
#include <utility>

namespace keldra {

class APITransport;

// The backend's documents and other assets; it holds only the shared transport.
class AssetsService {
public:
    explicit AssetsService(std::shared_ptr<APITransport> transport) : transport_(std::move(transport)) {}

    const std::shared_ptr<APITransport>& transport() const { return transport_; }

    // Creates a document or notebook; the backend answers with its id and title. Not retried.
    QCoro::Task<CreateAssetResponse> createAsset(CreateAssetRequest request) const;

private:
    std::shared_ptr<APITransport> transport_;
};

} // namespace keldra
