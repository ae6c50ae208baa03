#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketPullRequestAction.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// Where a reader's packet comes from.
class PacketFetching {
public:
    virtual ~PacketFetching() = default;
    // None when the asset has no packet.
    virtual QCoro::Task<std::optional<PacketDocument>> packet(QString assetID) = 0;
};

// A fetcher that also changes a packet's pull-request links; the answer is the updated packet.
class PacketPullRequestEditing {
public:
    virtual ~PacketPullRequestEditing() = default;
    virtual QCoro::Task<PacketDocument> editPullRequest(QString assetID, PacketPullRequestAction action, QString url) = 0;
};

} // namespace keldra
