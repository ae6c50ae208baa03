#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A folder name for a server: host, or host "_" port when the URL names a port; a text without a
// host has every "/" and ":" replaced by "_".
QString serverFolderName(const QString& server);

// A signed-in account as stored in the account list.
struct Account {
    static constexpr char servicePrefix[] = "ai.keldraapp.ios.account.";

    Account() = default;
    // An account added by sign-in: its token set lives in a keychain service of its own.
    Account(const QString& server, const QString& userId, const QString& keychainSuffix);
    // The single account of older builds, whose token set stays in the default service.
    static Account legacy(const QString& server, const QString& userId);
    // "<server folder>/<user id>" below the databases folder, each level a safe folder name: the
    // user id is the ID token's subject and never chooses where a folder is made or removed.
    static QString databaseFolderFor(const QString& server, const QString& userId);

    QString key;
    QString server;
    QString userId;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> picture;
    QString keychainService;
    QString databaseFolder;
    bool needsSignIn = false;

    // No label for production; the environment's label for the other known servers; else the
    // URL's host, or the server text itself when it has none.
    std::optional<QString> serverLabel() const;
    // Trimmed name, else the e-mail, else "Account".
    QString displayName() const;
    // Up to two upper-case initials of the display name's first words; "?" when there are none.
    QString initials() const;

    bool operator==(const Account&) const = default;
};

void to_json(json::Json& j, const Account& account);
void from_json(const json::Json& j, Account& account);

} // namespace keldra
