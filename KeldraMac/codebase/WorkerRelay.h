#pragma once

#include "codebase/protocol/RelayOperation.h"
#include "codebase/protocol/RelayOutcome.h"
#include "codebase/protocol/ServiceControlJSON.h"
#include "core/Error.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <vector>

namespace keldra {

// Carries the codebase service's worker calls to the backend on its behalf and keeps which workers
// and investigations went through it. The connection calls it on the thread that made the connection.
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

    virtual ~WorkerRelay() = default;

    // The backend's answer, or Refusal, or the transport's failure.
    virtual QCoro::Task<ServiceControlJSON> relay(RelayOperation operation) = 0;
    // The investigations a restarted service recovered; identifiers of an unfit shape are skipped.
    virtual void adoptRecovered(std::vector<QString> investigationIDs) = 0;
    // The error outcome for a failure of relay() other than a refusal; never fails.
    virtual RelayOutcome outcome(std::exception_ptr failure) const = 0;
};

} // namespace keldra
