#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The body of a Gmail draft save: the account chosen, if any; a new draft in place of one gone from
// Gmail; the changes made in Gmail replaced.
struct GmailDraftSaveRequest {
    std::optional<QString> providerId;
    bool replaceSent = false;
    bool overwrite = false;

    bool operator==(const GmailDraftSaveRequest&) const = default;
};

void to_json(json::Json& j, const GmailDraftSaveRequest& request);

} // namespace keldra
