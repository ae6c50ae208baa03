#include "devserver/StorageRoutes.h"

#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <httplib.h>

namespace keldra::devserver {

namespace {

// The path is checked before the signature so that an unsafe key is refused as such.
std::optional<Reply> refusal(const UploadSigner& signer, const RouteRequest& request, const std::string& path)
{
    if (!UploadSigner::isSafeObjectPath(path))
        return errorReply(400, "Invalid storage path", "INVALID_PATH");
    if (!signer.verify(path, request.http.get_param_value("expires"), request.http.get_param_value("signature")))
        return errorReply(403, "Forbidden", "INVALID_SIGNATURE");
    return std::nullopt;
}

Reply putObject(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    std::string contentType = request.http.get_header_value("Content-Type");
    if (contentType.empty())
        contentType = "application/octet-stream";
    store.putObject(path, contentType, request.http.body);
    return Reply{};
}

Reply getObject(const Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    auto object = store.object(path);
    if (!object)
        return errorReply(404, "Not found", "NOT_FOUND");
    Reply reply;
    reply.contentType = std::move(object->contentType);
    reply.body = std::move(object->bytes);
    return reply;
}

} // namespace

void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer)
{
    router.add("PUT", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return putObject(store, signer, request); });
    router.add("GET", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return getObject(store, signer, request); });
}

} // namespace keldra::devserver
