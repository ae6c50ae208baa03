#pragma once

#include "auth/OAuthTokenProvider.h"

#include <memory>

namespace keldra {

class APIClient;
class APITransport;
class AssetsService;
class MemoriesService;
class OAuthService;
class RequestBuilder;
class ShapeSyncManager;
class TasksService;
class ThreadsRegenerationViewModel;
class ThreadsService;
class TokenStore;
struct Account;

// The composition root of the backend-facing services, built once when the program starts and
// kept for the life of the process. Copies share the same services. It is switched on for one
// account at a time: activate() binds the account's database and starts its background work,
// deactivate() undoes it. It counts as active while the shape sync holds a database.
// Main thread only.
class AppDependencies {
public:
    // Every backend service shares one token provider, request builder and transport; nothing
    // else in the program makes a token provider. Starts nothing.
    AppDependencies(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<OAuthService> oauthService,
                    OAuthTokenProvider::AuthFailureHandler onAuthFailure);

    // A second activation of the same account without a deactivation between does nothing; an
    // activation for another account first deactivates, so no sync writes one account's data into
    // another's database. A database that cannot be opened leaves the record inactive, silently;
    // the next activation tries again.
    void activate(const Account& account) const;
    void deactivate() const;
    bool isActive() const;

    const std::shared_ptr<TokenStore>& tokenStore() const { return tokenStore_; }
    const std::shared_ptr<OAuthService>& oauthService() const { return oauthService_; }
    const std::shared_ptr<OAuthTokenProvider>& tokenProvider() const { return tokenProvider_; }
    const std::shared_ptr<RequestBuilder>& requestBuilder() const { return requestBuilder_; }
    const std::shared_ptr<APITransport>& apiTransport() const { return apiTransport_; }
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    const std::shared_ptr<TasksService>& tasksService() const { return tasksService_; }
    const std::shared_ptr<MemoriesService>& memoriesService() const { return memoriesService_; }
    const std::shared_ptr<AssetsService>& assetsService() const { return assetsService_; }
    const std::shared_ptr<ThreadsService>& threadsService() const { return threadsService_; }
    const std::shared_ptr<ThreadsRegenerationViewModel>& threadsRegeneration() const { return threadsRegeneration_; }
    const std::shared_ptr<ShapeSyncManager>& shapeSyncManager() const { return shapeSyncManager_; }

private:
    std::shared_ptr<TokenStore> tokenStore_;
    std::shared_ptr<OAuthService> oauthService_;
    std::shared_ptr<OAuthTokenProvider> tokenProvider_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
    std::shared_ptr<APITransport> apiTransport_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<TasksService> tasksService_;
    std::shared_ptr<MemoriesService> memoriesService_;
    std::shared_ptr<AssetsService> assetsService_;
    std::shared_ptr<ThreadsService> threadsService_;
    std::shared_ptr<ThreadsRegenerationViewModel> threadsRegeneration_;
    std::shared_ptr<ShapeSyncManager> shapeSyncManager_;
    // The database folder of the account activated last, while active.
    mutable QString activeFolder_;
};

} // namespace keldra
