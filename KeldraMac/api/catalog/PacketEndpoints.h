#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketPullRequestAction.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

class APIClient;

// A document's packet and its changes; every change answers with the packet as it now is. Sends
// through the client it is given, which must outlive every call.
class PacketEndpoints {
public:
    explicit PacketEndpoints(const APIClient& client) : client_(client) {}

    // None when the asset has no packet (the backend answers 404).
    QCoro::Task<std::optional<PacketDocument>> packet(QString assetID) const;
    QCoro::Task<PacketDocument> editPullRequest(QString assetID, PacketPullRequestAction action, QString url) const;
    // Refused with 409 when the file changed since baseHash ("conflict") or the packet is archived.
    QCoro::Task<PacketDocument> saveFile(QString assetID, QString path, QString content, QString baseHash) const;
    QCoro::Task<PacketDocument> setTask(QString assetID, QString taskID, bool done) const;

private:
    const APIClient& client_;
};

} // namespace keldra
