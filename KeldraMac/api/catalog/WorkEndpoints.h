#pragma once

#include "api/models/WorkItemEnvelope.h"
#include "api/models/WorkLinkRequest.h"
#include "api/models/WorkSync.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// The command-line work API's calls for linked folders. Sends through the client it is given,
// which must outlive every call.
class WorkEndpoints {
public:
    explicit WorkEndpoints(const APIClient& client) : client_(client) {}

    // Links one report to a Thread; each call carries its own fresh "x-request-id".
    QCoro::Task<WorkItemEnvelope> link(WorkLinkRequest request) const;
    // Reports every linked folder at once; the reply names the keys the backend still links.
    QCoro::Task<WorkSyncResult> sync(WorkSyncRequest request) const;
    // Removes a work item's link to its Thread; the reply is not read.
    QCoro::Task<void> unlink(QString workItemId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
