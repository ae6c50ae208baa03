#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

// Connects a Gmail account for the onboarding: true once the account is connected.
class GmailConnecting {
public:
    virtual ~GmailConnecting() = default;

    virtual QCoro::Task<bool> connectGmail(QString ownerId) = 0;
};

} // namespace keldra
