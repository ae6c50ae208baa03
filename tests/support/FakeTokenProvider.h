#pragma once

#include "api/TokenProvider.h"
#include "auth/KeychainTokenStore.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace keldra::test {

// A token provider whose refresh a test scripts: it hands out `token`, a refresh moves to the next
// token of `refreshedTokens` (and may call onRefresh, e.g. to tell the stand-in), or throws
// `refreshError` when set.
class FakeTokenProvider final : public TokenProvider {
public:
    explicit FakeTokenProvider(QString token) : token(std::move(token)) {}

    QCoro::Task<QString> validAccessToken() override;
    QCoro::Task<QString> refreshAfterUnauthorized() override;
    QCoro::Task<void> signalAuthFailure() override;

    QString token;
    QStringList refreshedTokens;
    std::exception_ptr accessError;
    std::exception_ptr refreshError;
    std::function<void(const QString&)> onRefresh;
    int refreshCount = 0;
    int authFailureCount = 0;
};

// A token store whose load() answers the set a test put in `tokens`; the rest is the in-memory store.
class FakeTokenStore final : public KeychainTokenStore {
public:
    FakeTokenStore() : KeychainTokenStore(nullptr) {}
    using KeychainTokenStore::load;
    QCoro::Task<std::optional<Tokens>> load() override { co_return std::optional<Tokens>(tokens); }
    std::optional<Tokens> tokens;
};

} // namespace keldra::test
