/*
 * Separates what the signal model calls from how it is sent: the model can hold the interface,
 * while the one implementation here needs a client.
 */
#pragma once

#include "api/models/CreatedThreadUpdate.h"
#include "threads/SuccessSignalState.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// Declared only, since a shared pointer is all this header holds of it.
class APIClient;

// What a Thread's signal model needs of the backend.
class ThreadUpdatesServing {
public:
    virtual ~ThreadUpdatesServing() = default;
    // Strings are taken by value because a task can outlive the caller's own.
    virtual QCoro::Task<CreatedThreadUpdate> createThreadUpdate(QString threadId, QString noteId,
                                                                QString operationId) = 0;
    // Takes the model's state type; the implementation turns it into the signal that is sent.
    virtual QCoro::Task<std::optional<APISuccessSignal>> sendThreadSignal(QString threadId, SuccessSignalState state,
                                                                          QString operationId) = 0;
};

// Sends through the backend client; a request in flight keeps the client alive.
class APIThreadUpdatesServer : public ThreadUpdatesServing {
public:
    explicit APIThreadUpdatesServer(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<CreatedThreadUpdate> createThreadUpdate(QString threadId, QString noteId,
                                                        QString operationId) override;
    QCoro::Task<std::optional<APISuccessSignal>> sendThreadSignal(QString threadId, SuccessSignalState state,
                                                                  QString operationId) override;

private:
    // Copied into each request, which then no longer needs this object.
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
