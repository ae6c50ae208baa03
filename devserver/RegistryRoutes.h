#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;

// What the stand-in's image registry holds and how it misbehaves, changed by tests while it serves.
class RegistryImages {
public:
    // How the token realm answers.
    enum class TokenAnswer { token, accessToken, neither, notJSON };

    static inline const std::string token = "stand-in-registry-token";
    static inline const std::string service = "keldra-stand-in-registry";

    // Stores the bytes under their digest in the repository; returns "sha256:" + hex.
    std::string put(const std::string& repository, std::string bytes);
    // A file under "/runtime/<name>".
    void putRuntimeFile(const std::string& name, std::string bytes);

    // Documents then answer 401 with a Bearer challenge unless the request carries the token.
    void requireToken(bool on);
    void setTokenAnswer(TokenAnswer answer);
    // The realm named in the challenge in place of the server's own "/token".
    void setRealm(std::optional<std::string> realm);
    // Blobs and runtime files are served whole with 200 whatever "Range" asks.
    void ignoreRange(bool on);
    // Blobs and runtime files asked without "Range" still answer 206 with the whole body.
    void answerPartialUnasked(bool on);

    struct Settings {
        bool requireToken = false;
        TokenAnswer tokenAnswer = TokenAnswer::token;
        std::optional<std::string> realm;
        bool ignoreRange = false;
        bool partialUnasked = false;
    };
    Settings settings() const;
    std::optional<std::string> content(const std::string& repository, const std::string& digest) const;
    std::optional<std::string> runtimeFile(const std::string& name) const;

private:
    void change(const std::function<void(Settings&)>& edit);

    mutable std::mutex mutex_;
    Settings settings_;
    std::map<std::pair<std::string, std::string>, std::string> contents_;
    std::map<std::string, std::string> runtimeFiles_;
};

// The pull side of an OCI registry under "/v2/" (manifests with "Docker-Content-Digest", blobs, both
// by digest, HEAD too), its token realm "/token" and the runtime downloads "/runtime/<file>"; none
// of them take the backend's authorisation.
void addRegistryRoutes(Router& router, RegistryImages& images);

} // namespace keldra::devserver
