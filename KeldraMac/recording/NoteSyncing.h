#pragma once

#include "api/models/MutationResponse.h"

#include <QString>

#include <qcorotask.h>

#include <memory>

namespace keldra {

class APIClient;

// Where a memory's notes are saved; the backend client is the one used outside tests.
class NoteSyncing {
public:
    virtual ~NoteSyncing() = default;

    virtual QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) = 0;

    // Saves through PUT ".../memories/<id>/notes" of the client.
    static std::shared_ptr<NoteSyncing> through(std::shared_ptr<APIClient> client);
};

} // namespace keldra
