#pragma once

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// Asset generation: asks the backend to write an asset and waits only until the job is
// acknowledged. Sends through the client it is given, which must outlive every call.
class GenerationEndpoints {
public:
    explicit GenerationEndpoints(const APIClient& client) : client_(client) {}

    // A request without a model takes the user's chosen chat model. Throws AssetGenerationRefusal
    // when the backend fails the generation, and AssetGenerationError when the stream ends (or a
    // line grows past 1 MiB) before an outcome.
    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) const;

private:
    const APIClient& client_;
};

} // namespace keldra
