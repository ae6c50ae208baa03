#pragma once

#include "api/models/PersonInteractions.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace keldra {

// What a person page asks the backend: the person's Threads and memories, and the Threads their
// e-mail conversations belong to. Both throw what the client throws and retry nothing themselves.
class PersonInteractionsServing {
public:
    virtual ~PersonInteractionsServing() = default;

    // The person's addresses in their stored order; an empty name is not sent.
    virtual QCoro::Task<PersonInteractions> interactions(std::vector<QString> addresses, QString name) const = 0;
    // The reply's links exactly; callers send at most 20 unique, non-empty ids.
    virtual QCoro::Task<PersonThreadLinks> threadLinks(std::vector<QString> gmailThreadIds) const = 0;
};

} // namespace keldra
