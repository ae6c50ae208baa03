/*
 * Looks up, merges and removes accounts in a plain vector by linear search. Lookups return copies,
 * so a change to a result reaches the list only through upsert(). Since upsert() matches on the
 * key, it adds no second entry for a key already present.
 */
#include "AccountList.h"

#include "core/JsonCoder.h"
#include "core/ServerEnvironment.h"

#include <algorithm>

namespace keldra {

std::optional<Account> AccountList::activeAccount() const
{
    // A key that names no account ends in the same empty result as no key at all.
    if (!activeKey)
        return std::nullopt;
    return account(*activeKey);
}

std::optional<Account> AccountList::account(const QString& key) const
{
    const auto found = std::ranges::find(accounts, key, &Account::key);
    if (found == accounts.end())
        return std::nullopt;
    return *found;
}

std::optional<Account> AccountList::account(const QString& userId, const std::optional<QString>& server) const
{
    const bool anyServer = !server || server->isEmpty();
    // Entries made by the Account constructor hold a normalized server, so the wanted one must
    // take the same form to compare equal.
    const QString wanted = anyServer ? QString() : normalizedServer(*server);
    for (const Account& entry : accounts) {
        if (entry.userId == userId && (anyServer || entry.server == wanted))
            return entry;
    }
    return std::nullopt;
}

std::optional<Account> AccountList::firstUsableAccount(const QString& exceptKey) const
{
    for (const Account& entry : accounts) {
        if (entry.key != exceptKey && !entry.needsSignIn)
            return entry;
    }
    return std::nullopt;
}

Account AccountList::upsert(const Account& account)
{
    const auto found = std::ranges::find(accounts, account.key, &Account::key);
    if (found == accounts.end()) {
        accounts.push_back(account);
        return account;
    }
    // A sign-in that brings no name, e-mail or picture keeps the values known so far.
    if (account.name)
        found->name = account.name;
    if (account.email)
        found->email = account.email;
    if (account.picture)
        found->picture = account.picture;
    // Taken unconditionally, so a fresh sign-in can clear the mark.
    found->needsSignIn = account.needsSignIn;
    return *found;
}

void AccountList::remove(const QString& key)
{
    std::erase_if(accounts, [&](const Account& entry) { return entry.key == key; });
    // Comparing an empty optional with a key is false, so a list without an active account stays
    // as it is.
    if (activeKey == key)
        activeKey.reset();
}

void to_json(json::Json& j, const AccountList& list)
{
    j = json::Json::object();
    json::put(j, "accounts", list.accounts);
    json::put(j, "activeKey", list.activeKey);
}

void from_json(const json::Json& j, AccountList& list)
{
    list.accounts = json::required<std::vector<Account>>(j, "accounts");
    list.activeKey = json::optional<QString>(j, "activeKey");
}

} // namespace keldra
