#pragma once

#include "api/models/GmailAccountChoice.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What a failed Gmail draft save asks of, or tells, the user.
struct GmailDraftPrompt {
    enum class Kind {
        // Which of `accounts` to save into.
        chooseAccount,
        // `message`; the account named in `account` must be connected again and granted drafts.
        blocked,
        // `message`, shown unchanged.
        failed,
        // The Gmail draft this document was saved to no longer exists.
        gone,
        // The backend makes no Gmail drafts for this user.
        unavailable,
        // The draft was already sent from Gmail.
        sent,
        // The draft was changed in Gmail after it was saved.
        editedInGmail,
    };

    Kind kind = Kind::failed;
    std::vector<GmailAccountChoice> accounts;
    QString message;
    std::optional<QString> account;

    static GmailDraftPrompt of(Kind kind) { return {kind, {}, {}, {}}; }
    static GmailDraftPrompt chooseAccount(std::vector<GmailAccountChoice> accounts)
    {
        return {Kind::chooseAccount, std::move(accounts), {}, {}};
    }
    static GmailDraftPrompt blocked(QString message, std::optional<QString> account)
    {
        return {Kind::blocked, {}, std::move(message), std::move(account)};
    }
    static GmailDraftPrompt failed(QString message) { return {Kind::failed, {}, std::move(message), {}}; }

    bool operator==(const GmailDraftPrompt&) const = default;
};

} // namespace keldra
