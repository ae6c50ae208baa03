#pragma once

#include "codebase/protocol/InvestigationCompleteRequest.h"
#include "codebase/protocol/ServiceControlJSON.h"
#include "codebase/protocol/WorkerClaimRequest.h"
#include "codebase/protocol/WorkerHeartbeatRequest.h"
#include "codebase/protocol/WorkerRegisterRequest.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace keldra {

class APIClient;

// How the worker relay reaches the backend's command-line API. Each call gives the value under
// "data" of the reply as it came; failures are the client's APIError.
class WorkerRelayTransport {
public:
    virtual ~WorkerRelayTransport() = default;
    virtual QCoro::Task<ServiceControlJSON> registerWorker(QString requestId, WorkerRegisterRequest body) const = 0;
    virtual QCoro::Task<ServiceControlJSON> claim(QString workerId, QString requestId, WorkerClaimRequest body) const = 0;
    virtual QCoro::Task<ServiceControlJSON> heartbeat(
        QString workerId, QString requestId, WorkerHeartbeatRequest body) const = 0;
    virtual QCoro::Task<ServiceControlJSON> complete(
        QString investigationId, QString requestId, InvestigationCompleteRequest body) const = 0;
    virtual QCoro::Task<ServiceControlJSON> stop(QString workerId, QString requestId) const = 0;
};

// The worker calls as the signed-in user: POST with "x-request-id" and the CLI media type in
// "Accept", never retried (the service retries as it sees fit). Ids go into the path as they are:
// the relay only passes ids that need no escaping.
class WorkerEndpoints final : public WorkerRelayTransport {
public:
    explicit WorkerEndpoints(std::shared_ptr<const APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<ServiceControlJSON> registerWorker(QString requestId, WorkerRegisterRequest body) const override;
    QCoro::Task<ServiceControlJSON> claim(QString workerId, QString requestId, WorkerClaimRequest body) const override;
    QCoro::Task<ServiceControlJSON> heartbeat(
        QString workerId, QString requestId, WorkerHeartbeatRequest body) const override;
    QCoro::Task<ServiceControlJSON> complete(
        QString investigationId, QString requestId, InvestigationCompleteRequest body) const override;
    QCoro::Task<ServiceControlJSON> stop(QString workerId, QString requestId) const override;

private:
    template <class Body>
    QCoro::Task<ServiceControlJSON> post(QString path, QString requestId, Body body) const;

    std::shared_ptr<const APIClient> client_;
};

} // namespace keldra
