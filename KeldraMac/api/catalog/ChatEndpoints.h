#pragma once

#include "api/models/ChatStartRequest.h"
#include "api/models/ChatStartResponse.h"
#include "api/models/ChatStop.h"
#include "api/models/JobStatusResponse.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// Starting and stopping a chat's answer and following its background job. The answer itself is
// written by the backend into the synced message row the start names. Sends through the client it
// is given, which must outlive every call.
class ChatEndpoints {
public:
    explicit ChatEndpoints(const APIClient& client) : client_(client) {}

    // Never resent: a second start would ask twice.
    QCoro::Task<ChatStartResponse> startChat(ChatStartRequest body) const;
    QCoro::Task<ChatStopAnswer> stopChat(QString conversationId) const;
    // Read again once after a transient network failure.
    QCoro::Task<JobStatusResponse> jobStatus(QString jobId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
