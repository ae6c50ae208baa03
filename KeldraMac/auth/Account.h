#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A signed-in account as stored in the account list.
struct Account {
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
