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

// A fetcher that also writes a packet's files and ticks its tasks; the answer is the updated packet.
class PacketFileEditing {
public:
    virtual ~PacketFileEditing() = default;
    // Refused with 409 when the file changed since baseHash ("conflict") or the packet is archived.
    virtual QCoro::Task<PacketDocument> saveFile(QString assetID, QString path, QString content, QString baseHash) = 0;
    virtual QCoro::Task<PacketDocument> setTask(QString assetID, QString taskID, bool done) = 0;
};

} // namespace keldra
