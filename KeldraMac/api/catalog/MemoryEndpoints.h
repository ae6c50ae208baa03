#pragma once

#include "api/models/APIPotentialActions.h"
#include "api/models/AttendeesUpdateResponse.h"
#include "api/models/CaptureInputValue.h"
#include "api/models/ImproveNotesResult.h"
#include "api/models/MemoryCalendarLinkTarget.h"
#include "api/models/MemoryAudioResponse.h"
#include "api/models/MemoryAudioUploadRequest.h"
#include "api/models/MemoriesResponse.h"
#include "api/models/MemoryDetailResponse.h"
#include "api/models/MemoryReplies.h"
#include "api/models/MemorySearchResponse.h"
#include "api/models/MutationResponse.h"
#include "api/models/RetranscribeResponse.h"
#include "api/models/SuccessResponse.h"
#include "api/models/TextNoteCreated.h"
#include "api/models/TextNoteNaming.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// Memories and text notes. Sends through the client it is given, which must outlive every call.
class MemoryEndpoints {
public:
    explicit MemoryEndpoints(const APIClient& client) : client_(client) {}

    // The first page of the user's memories, at most `limit` of them.
    QCoro::Task<MemoriesResponse> memories(qint64 limit) const;
    QCoro::Task<MemoryDetailResponse> memory(QString id) const;
    QCoro::Task<MemoryAudioResponse> memoryAudio(QString id) const;
    // Announces the local file, then PUTs its bytes to the storage address of the answer through a
    // separate session, without authorisation. Only a 2xx answer counts as stored.
    QCoro::Task<void> uploadMemoryAudio(QString id, QUrl file, MemoryAudioKind kind) const;
    QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) const;
    QCoro::Task<AttendeesUpdateResponse> setMemoryAttendees(QString id, std::vector<QString> attendees) const;
    QCoro::Task<MutationResponse> setMemoryTitle(QString id, QString title) const;
    QCoro::Task<MutationResponse> setMemoryFavorite(QString id, bool isFavorite) const;
    QCoro::Task<SuccessResponse> setMemoryCapture(QString id, QString captureType,
        std::map<QString, CaptureInputValue> captureInputs) const;
    QCoro::Task<MemorySearchResponse> searchMemories(QString query, qint64 limit) const;
    // The id is the caller's choice and travels in the body.
    QCoro::Task<TextNoteCreated> createTextNote(QString id, std::optional<QString> title) const;
    QCoro::Task<TextNoteNaming> nameTextNote(QString id) const;
    QCoro::Task<ImproveNotesResult> improveMemoryNotes(QString id, QString text) const;
    QCoro::Task<RetranscribeResponse> retranscribeMemory(QString id, std::optional<QString> model,
        bool overwriteEdits) const;

    QCoro::Task<MemorySummarizeResponse> summarizeMemory(QString id, MemorySummarizeBody body) const;
    QCoro::Task<APIPotentialActions> potentialActions(QString memoryId) const;
    // Makes a task of the memory's potential action with this index (a task already made is answered again).
    QCoro::Task<TakenPotentialAction> takePotentialAction(QString memoryId, qint64 index) const;
    // Links the memory to the event; an automatic choice is sent as such ("source": "auto").
    QCoro::Task<void> linkCalendarEvent(QString id, MemoryCalendarLinkTarget target, bool isAutomatic) const;
    // Removes the memory's link, whichever event it names.
    QCoro::Task<void> unlinkCalendarEvent(QString id) const;
    // Tells the backend the user turned the event down for this memory.
    QCoro::Task<void> rejectCalendarEvent(QString memoryId, QString eventId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
