#pragma once

#include "codebase/InvestigationActivity.h"
#include "codebase/protocol/RelayOperation.h"
#include "codebase/protocol/RelayOutcome.h"
#include "codebase/protocol/ServiceControlJSON.h"
#include "core/Error.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace keldra {

class WorkerRelayTransport;

// Carries the codebase service's worker calls to the backend as the signed-in user, but only for
// the workers this run of the service registered and the investigations it claimed or recovered:
// a service must not act on another's work through the user's sign-in. One relay per run of the
// service; the connection calls it on the thread that made the connection.
class WorkerRelay {
public:
    // The relay will not carry this call; the message is a sentence for the service.
    class Refusal final : public Error {
    public:
        explicit Refusal(QString message) : message_(std::move(message)) {}
        const QString& message() const { return message_; }
        QString userMessage() const override { return message_; }

    private:
        QString message_;
    };

    using ActivityHandler = std::function<void(InvestigationActivity)>;

    static constexpr int messageCharacters = 2000;

    WorkerRelay(std::shared_ptr<const WorkerRelayTransport> transport, ActivityHandler onActivity);
    virtual ~WorkerRelay() = default;

    // The backend reply's data, or Refusal before anything is sent, or the transport's failure.
    virtual QCoro::Task<ServiceControlJSON> relay(RelayOperation operation);
    // The investigations a restarted service recovered; identifiers of an unfit shape are skipped.
    virtual void adoptRecovered(std::vector<QString> investigationIDs);
    // The error outcome for a failure of relay() other than a refusal; never fails.
    virtual RelayOutcome outcome(std::exception_ptr failure) const;

    // The first 2000 user-perceived characters: no character is split in the service's message.
    static QString cut(const QString& message);

    const std::set<QString>& workers() const { return workers_; }
    const std::set<QString>& investigations() const { return investigations_; }

protected:
    // For stand-ins of the whole relay.
    WorkerRelay() = default;

private:
    QCoro::Task<ServiceControlJSON> registerWorker(RelayOperationRegister operation);
    QCoro::Task<ServiceControlJSON> claim(RelayOperationClaim operation);
    QCoro::Task<ServiceControlJSON> heartbeat(RelayOperationHeartbeat operation);
    QCoro::Task<ServiceControlJSON> complete(RelayOperationComplete operation);
    QCoro::Task<ServiceControlJSON> stop(RelayOperationStop operation);
    void requireWorker(const QString& workerId) const;
    void report(InvestigationActivity activity) const;

    std::shared_ptr<const WorkerRelayTransport> transport_;
    ActivityHandler onActivity_;
    std::set<QString> workers_;
    std::set<QString> investigations_;
};

} // namespace keldra
