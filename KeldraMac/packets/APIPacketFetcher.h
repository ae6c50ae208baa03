#pragma once

#include "packets/PacketFetching.h"

#include <memory>

namespace keldra {

class APIClient;

// The backend client as a packet reader's fetcher, with pull-request editing.
class APIPacketFetcher : public PacketFetching, public PacketPullRequestEditing {
public:
    explicit APIPacketFetcher(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<std::optional<PacketDocument>> packet(QString assetID) override;
    QCoro::Task<PacketDocument> editPullRequest(QString assetID, PacketPullRequestAction action, QString url) override;

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
