#pragma once

#include "Account.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The signed-in accounts in the order they were first added, with the key of the active one.
// Value operations only; the caller stores the list afterwards.
struct AccountList {
    std::vector<Account> accounts;
    std::optional<QString> activeKey;

    // The first account with the active key; none when there is no key or it names no account.
    std::optional<Account> activeAccount() const;
    std::optional<Account> account(const QString& key) const;
    // The first account with that user id on that (normalized) server; any server when none or
    // an empty one is given.
    std::optional<Account> account(const QString& userId, const std::optional<QString>& server) const;
    // The first account whose key differs from `key` and that does not need sign-in.
    std::optional<Account> firstUsableAccount(const QString& exceptKey) const;

    // Merges the account into the entry with its key (identity fields stay, name, e-mail and
    // picture are taken when present, needsSignIn always) or appends it; returns the stored entry.
    // The active key is never changed.
    Account upsert(const Account& account);
    // Removes every entry with the key; clears the active key when it named them.
    void remove(const QString& key);

    bool operator==(const AccountList&) const = default;
};

void to_json(json::Json& j, const AccountList& list);
void from_json(const json::Json& j, AccountList& list);

} // namespace keldra
