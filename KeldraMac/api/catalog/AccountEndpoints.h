#pragma once

#include "api/models/APITaskItem.h"
#include "api/models/CreateAssetRequest.h"
#include "api/models/CreateAssetResponse.h"
#include "api/models/CreateTaskRequest.h"
#include "api/models/MutationResponse.h"
#include "api/models/UpdateTaskRequest.h"
#include "platform/URLRequest.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace keldra {

class APIClient;

// The account and the items of the lists. deleteTask and deleteConversation move the item to the
// trash. Sends through the client it is given, which must outlive every call.
class AccountEndpoints {
public:
    explicit AccountEndpoints(const APIClient& client) : client_(client) {}

    QCoro::Task<void> deleteAccount() const;
    // The revocation of every session of the account on the given server, with its ID token; sent
    // outside the transport, since it runs while signing out.
    static URLRequest revokeSessionsRequest(const QUrl& server, const QString& idToken);
    // Not retried; the backend answers with the new task or asset.
    QCoro::Task<APITaskItem> createTask(CreateTaskRequest request) const;
    // Changes the fields the request carries; not retried.
    QCoro::Task<MutationResponse> updateTask(QString id, UpdateTaskRequest request) const;
    QCoro::Task<void> deleteTask(QString id) const;
    QCoro::Task<void> deleteConversation(QString id) const;
    QCoro::Task<CreateAssetResponse> createAsset(CreateAssetRequest request) const;

private:
    const APIClient& client_;
};

} // namespace keldra
