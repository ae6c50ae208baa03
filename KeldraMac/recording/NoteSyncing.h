#pragma once

#include "api/models/ImproveNotesResult.h"
#include "api/models/MutationResponse.h"
#include "api/models/TextNoteNaming.h"

#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// The backend's operations on a memory's notes; the backend client is the one used outside tests.
class NoteSyncing {
public:
    virtual ~NoteSyncing() = default;

    virtual QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) = 0;
    // The notes the backend holds for the memory; none when it holds none.
    virtual QCoro::Task<std::optional<QString>> memoryNotes(QString id) = 0;
    // Makes a text note that so far exists only here known to the backend, under its own id.
    virtual QCoro::Task<void> createTextNote(QString id) = 0;
    // Asks the backend to title a text note after its notes.
    virtual QCoro::Task<TextNoteNaming> nameTextNote(QString id) = 0;
    virtual QCoro::Task<ImproveNotesResult> improveNotes(QString id, QString text) = 0;

    // Goes through the memory paths of the client (PUT ".../memories/<id>/notes" and the like).
    static std::shared_ptr<NoteSyncing> through(std::shared_ptr<APIClient> client);
};

} // namespace keldra
