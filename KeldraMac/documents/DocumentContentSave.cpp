#include "documents/DocumentContentSave.h"

#include "api/catalog/DocumentEndpoints.h"
#include "core/Error.h"

namespace keldra {

namespace {

QCoro::Task<bool> storeContent(std::shared_ptr<const APIClient> client, QString assetId, QString content)
{
    try {
        const DocumentEndpoints documents(*client);
        // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
        auto request = documents.setAssetContent(std::move(assetId), std::move(content));
        const MutationResponse reply = co_await request;
        co_return reply.success;
    } catch (const Error&) {
        // The autosave tells the user and tries again; the details are the transport's to log.
        co_return false;
    }
}

} // namespace

MacWriterAutosaveController::SaveOperation documentContentSave(std::shared_ptr<const APIClient> client)
{
    return [client = std::move(client)](QString assetId, QString content) {
        return storeContent(client, std::move(assetId), std::move(content));
    };
}

} // namespace keldra
