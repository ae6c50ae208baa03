/*
 * Serves image manifests, blobs and runtime files from memory, with switchable behaviour for
 * tokens and ranges. Callers fill RegistryImages and edit its settings; the handlers read both
 * through methods that lock the shared mutex and return copies. A request under /v2/ is split into
 * repository and digest, looked up, and answered as a document or through registryFile, which the
 * runtime route also uses. The token route answers in the form that the settings select.
 */
#include "devserver/RegistryRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/RangedReply.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

constexpr std::string_view manifestsPart = "/manifests/";
constexpr std::string_view blobsPart = "/blobs/";

// Uses the scheme, local address and port of the request's own connection, so the default realm
// points back at the server the client reached.
std::string registryOrigin(const RouteRequest& request)
{
    return std::string(request.http.ssl ? "https" : "http") + "://" + request.http.local_addr + ':' + std::to_string(request.http.local_port);
}

// The media type a registry would announce: the document's own, else an octet stream.
std::string documentMediaType(const std::string& bytes)
{
    // With exceptions off, unparsable bytes give a discarded value, which is no object, so they
    // fall through to the octet stream.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_object() && document.contains("mediaType") && document["mediaType"].is_string())
        return document["mediaType"].get<std::string>();
    return "application/octet-stream";
}

Reply registryChallenge(const RouteRequest& request, const RegistryImages::Settings& settings,
    const std::string& repository)
{
    Reply reply = errorReply(401, "authentication required", "UNAUTHORIZED");
    const std::string realm = settings.realm.value_or(registryOrigin(request) + "/token");
    reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"" + realm + "\",service=\""
            + RegistryImages::service + "\",scope=\"repository:" + repository + ":pull\"");
    return reply;
}

Reply registryDocument(const RouteRequest& request, const RegistryImages& images, const std::string& repository,
    const std::string& digest)
{
    const RegistryImages::Settings settings = images.settings();
    // The header must match exactly, including the case of Bearer; a missing header reads as an
    // empty text and gets the challenge too.
    if (settings.requireToken && request.http.get_header_value("Authorization") != "Bearer " + RegistryImages::token)
        return registryChallenge(request, settings, repository);
    auto bytes = images.content(repository, digest);
    if (!bytes)
        return errorReply(404, "manifest unknown", "MANIFEST_UNKNOWN");
    // Braced initialisers run left to right, so the media type is read before the bytes are moved
    // out.
    Reply reply{200, documentMediaType(*bytes), std::move(*bytes)};
    reply.headers.emplace_back("Docker-Content-Digest", digest);
    return reply;
}

// Served with ranges, unless a fault says otherwise.
Reply registryFile(const RouteRequest& request, const RegistryImages::Settings& settings, std::string bytes)
{
    // With ignoreRange the header is treated as absent, so partialUnasked can still turn the reply
    // into a 206.
    const std::string range = settings.ignoreRange ? std::string() : request.http.get_header_value("Range");
    Reply reply = rangedReply(range, std::move(bytes), "application/octet-stream");
    // Only a whole-body 200 with no range in effect is relabelled: 10 bytes get status 206 and
    // "bytes 0-9/10". A Range text that rangedReply could not use keeps its 200.
    if (settings.partialUnasked && reply.status == 200 && range.empty()) {
        reply.status = 206;
        reply.headers.emplace_back("Content-Range",
            "bytes 0-" + std::to_string(reply.body.size() - 1) + '/' + std::to_string(reply.body.size()));
    }
    return reply;
}

Reply registryRequest(const RouteRequest& request, const RegistryImages& images)
{
    const std::string path = request.params.at("path");
    for (const std::string_view part : {manifestsPart, blobsPart}) {
        // The last marker splits the path, so a repository may hold slashes:
        // library/app/manifests/sha256:ab gives library/app and sha256:ab. A marker at position 0
        // would leave the repository empty and is skipped.
        const auto at = path.rfind(part);
        if (at == std::string::npos || at == 0)
            continue;
        const std::string repository = path.substr(0, at);
        const std::string digest = path.substr(at + part.size());
        if (part == manifestsPart)
            return registryDocument(request, images, repository, digest);
        auto bytes = images.content(repository, digest);
        if (!bytes)
            return errorReply(404, "blob unknown", "BLOB_UNKNOWN");
        Reply reply = registryFile(request, images.settings(), std::move(*bytes));
        // Added to whatever registryFile returns, a 416 included.
        reply.headers.emplace_back("Docker-Content-Digest", digest);
        return reply;
    }
    return errorReply(404, "name unknown", "NAME_UNKNOWN");
}

Reply registryToken(const RouteRequest& request, const RegistryImages& images)
{
    switch (images.settings().tokenAnswer) {
    case RegistryImages::TokenAnswer::token:
        return jsonReply(200, {{"token", RegistryImages::token}, {"scope", request.http.get_param_value("scope")}});
    case RegistryImages::TokenAnswer::accessToken:
        // The usable text is only under access_token; token is present but holds a number, so a
        // client has to check its type.
        return jsonReply(200, {{"access_token", RegistryImages::token}, {"token", 7}});
    case RegistryImages::TokenAnswer::neither:
        return jsonReply(200, {{"expires_in", 300}});
    case RegistryImages::TokenAnswer::notJSON:
        break;
    }
    return Reply{200, "text/html", "<html>sign in</html>"};
}

} // namespace

std::string RegistryImages::put(const std::string& repository, std::string bytes)
{
    // Hashed before the lock, so a large body does not hold up readers, and before the move that
    // empties it. Equal bytes in one repository share an entry; in another repository they are
    // stored again.
    const std::string digest = "sha256:" + crypto::sha256Hex(bytes);
    const std::lock_guard held(mutex_);
    contents_[{repository, digest}] = std::move(bytes);
    return digest;
}

void RegistryImages::putRuntimeFile(const std::string& name, std::string bytes)
{
    const std::lock_guard held(mutex_);
    runtimeFiles_[name] = std::move(bytes);
}

void RegistryImages::change(const std::function<void(Settings&)>& edit)
{
    const std::lock_guard held(mutex_);
    // The edit runs with the mutex held, so it must not call a method of this class that locks it:
    // the mutex is not recursive.
    edit(settings_);
}

void RegistryImages::requireToken(bool on)
{
    change([&](Settings& settings) { settings.requireToken = on; });
}

void RegistryImages::setTokenAnswer(TokenAnswer answer)
{
    change([&](Settings& settings) { settings.tokenAnswer = answer; });
}

void RegistryImages::setRealm(std::optional<std::string> realm)
{
    change([&](Settings& settings) { settings.realm = std::move(realm); });
}

void RegistryImages::ignoreRange(bool on)
{
    change([&](Settings& settings) { settings.ignoreRange = on; });
}

void RegistryImages::answerPartialUnasked(bool on)
{
    change([&](Settings& settings) { settings.partialUnasked = on; });
}

RegistryImages::Settings RegistryImages::settings() const
{
    const std::lock_guard held(mutex_);
    // Being a copy, it gives a handler one consistent set even when a setting changes midway.
    return settings_;
}

std::optional<std::string> RegistryImages::content(const std::string& repository, const std::string& digest) const
{
    const std::lock_guard held(mutex_);
    const auto found = contents_.find({repository, digest});
    // The copy is made under the lock, so the caller may move from it while the stored bytes stay.
    return found == contents_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> RegistryImages::runtimeFile(const std::string& name) const
{
    const std::lock_guard held(mutex_);
    const auto found = runtimeFiles_.find(name);
    return found == runtimeFiles_.end() ? std::nullopt : std::optional(found->second);
}

void addRegistryRoutes(Router& router, RegistryImages& images)
{
    // The handlers hold a reference, so images must outlive the router. The rest parameter lets
    // repository names span several segments.
    router.add("GET", "/v2/{path...}", false,
        [&images](const RouteRequest& request) { return registryRequest(request, images); });
    router.add("GET", "/token", false, [&images](const RouteRequest& request) { return registryToken(request, images); });
    router.add("GET", "/runtime/{file}", false, [&images](const RouteRequest& request) {
        auto bytes = images.runtimeFile(request.params.at("file"));
        if (!bytes)
            return notFound();
        return registryFile(request, images.settings(), std::move(*bytes));
    });
}

} // namespace keldra::devserver
