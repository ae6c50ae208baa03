#pragma once

#include "api/models/EmailContact.h"

#include <QCoroTask>

#include <vector>

namespace keldra {

class APIClient;

// The user's e-mail contacts as the backend knows them. Sends through the client it is given, which
// must outlive every call.
class ContactEndpoints {
public:
    explicit ContactEndpoints(const APIClient& client) : client_(client) {}

    // Every contact, in the server's order.
    QCoro::Task<std::vector<EmailContact>> emailContacts() const;

private:
    const APIClient& client_;
};

} // namespace keldra
