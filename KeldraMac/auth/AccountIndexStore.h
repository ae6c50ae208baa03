#pragma once

#include "AccountList.h"
#include "AsyncMutex.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace keldra {

class Keychain;

// The account list as JSON in one keychain item (service "ai.keldraapp.ios.accounts", account
// "accounts"), or in memory for a store made without a keychain. Reads and writes of the item
// run one at a time; encoding and decoding happen outside that lock. Neither operation reports an
// error: what cannot be read is an empty list, and a failed save leaves the previous content.
class AccountIndexStore {
public:
    static constexpr char service[] = "ai.keldraapp.ios.accounts";
    static constexpr char account[] = "accounts";

    // No keychain: the list is kept in memory.
    explicit AccountIndexStore(std::shared_ptr<Keychain> keychain);

    QCoro::Task<AccountList> load();
    // As load(), but none when the item exists and could not be read or decoded: only a list read
    // in full says which token sets are still named.
    QCoro::Task<std::optional<AccountList>> read();
    QCoro::Task<void> save(AccountList list);

private:
    std::shared_ptr<Keychain> keychain_;
    AsyncMutex lock_;
    std::optional<QByteArray> memory_;
};

} // namespace keldra
