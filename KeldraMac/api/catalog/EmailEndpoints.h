#pragma once

#include "api/models/EmailReadResult.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// The user's mailboxes as the backend reads them. Sends through the client it is given, which must
// outlive every call.
class EmailEndpoints {
public:
    explicit EmailEndpoints(const APIClient& client) : client_(client) {}

    // One e-mail of a connected account, by the provider's message id.
    QCoro::Task<EmailReadResult> readEmail(QString accountId, QString messageId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
