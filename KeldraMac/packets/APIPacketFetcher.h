/*
 * Declares one fetcher that serves three packet interfaces through a single shared client.
 */
#pragma once

#include "packets/PacketFetching.h"

#include <memory>

namespace keldra {

class APIClient;

// The backend client as a packet reader's fetcher, with pull-request and file editing.
class APIPacketFetcher : public PacketFetching, public PacketPullRequestEditing, public PacketFileEditing {
public:
    // The client must not be null: the calls dereference it without a check.
    explicit APIPacketFetcher(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<std::optional<PacketDocument>> packet(QString assetID) override;
    QCoro::Task<PacketDocument> editPullRequest(QString assetID, PacketPullRequestAction action, QString url) override;
    QCoro::Task<PacketDocument> saveFile(QString assetID, QString path, QString content, QString baseHash) override;
    QCoro::Task<PacketDocument> setTask(QString assetID, QString taskID, bool done) override;

private:
    // Shared, so that a call in progress can hold its own reference and outlive this object.
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
