/*
 * Forwards each note operation to the backend's memory endpoints through a shared API client.
 * Every operation is a coroutine that builds the endpoints on its own client handle, creates the
 * request's task and awaits it. Nothing is caught here, so a failed request reaches the awaiting
 * caller as an exception.
 */
#include "recording/NoteSyncing.h"

#include "api/APIClient.h"
#include "api/catalog/MemoryEndpoints.h"

namespace keldra {

namespace {

// Each call keeps its own copy of the client's handle, so that the client outlives the call.
class ClientNoteSyncing : public NoteSyncing {
public:
    explicit ClientNoteSyncing(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) override
    {
        // The copy lives in the coroutine frame and nothing after the await touches client_, so
        // the call can finish even when this object is destroyed meanwhile.
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        // The task is a named local because g++ 12 may destroy a temporary of a co_await
        // expression twice.
        auto saving = endpoints.setMemoryNotes(std::move(id), std::move(notes));
        co_return co_await std::move(saving);
    }

    QCoro::Task<std::optional<QString>> memoryNotes(QString id) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto reading = endpoints.memory(std::move(id));
        // Fetches the whole memory and keeps just its notes.
        co_return (co_await std::move(reading)).notes;
    }

    QCoro::Task<void> createTextNote(QString id) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto creating = endpoints.createTextNote(std::move(id), std::nullopt);
        co_await std::move(creating);
    }

    QCoro::Task<TextNoteNaming> nameTextNote(QString id) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto naming = endpoints.nameTextNote(std::move(id));
        co_return co_await std::move(naming);
    }

    QCoro::Task<ImproveNotesResult> improveNotes(QString id, QString text) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto improving = endpoints.improveMemoryNotes(std::move(id), std::move(text));
        co_return co_await std::move(improving);
    }

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace

std::shared_ptr<NoteSyncing> NoteSyncing::through(std::shared_ptr<APIClient> client)
{
    return std::make_shared<ClientNoteSyncing>(std::move(client));
}

} // namespace keldra
