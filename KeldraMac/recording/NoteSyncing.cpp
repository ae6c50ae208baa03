#include "recording/NoteSyncing.h"

#include "api/APIClient.h"
#include "api/catalog/MemoryEndpoints.h"

namespace keldra {

namespace {

class ClientNoteSyncing : public NoteSyncing {
public:
    explicit ClientNoteSyncing(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) override
    {
        // The client outlives the call through this copy of its handle.
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto saving = endpoints.setMemoryNotes(std::move(id), std::move(notes));
        co_return co_await std::move(saving);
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
