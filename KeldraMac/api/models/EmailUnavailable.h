#pragma once

#include "api/models/EmailAttachment.h"
#include "api/models/EmailEnvelope.h"
#include "api/models/EmailLiveAccess.h"
#include "api/models/EmailRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The headers of an email whose body cannot be shown.
struct EmailHeaders : EmailEnvelope {
    std::optional<std::vector<EmailAttachment>> attachments;
    std::optional<QString> externalUrl;

    bool operator==(const EmailHeaders&) const = default;
};

// The state of the copy of an email kept with a Thread.
struct EmailSnapshotState {
    // "ambiguous_revision" and "incomplete": the kept copy is not complete enough to show.
    QString state;

    bool operator==(const EmailSnapshotState&) const = default;
};

// Why an email cannot be read, with what the server still knows of it.
struct EmailUnavailable {
    // "not_found" (no longer in the account), "no_readable_body", "access" (the account cannot be
    // opened now); any other value: the mailbox did not answer.
    QString reason;
    EmailRef ref;
    EmailLiveAccess liveAccess;
    std::optional<EmailSnapshotState> snapshot;
    std::optional<EmailHeaders> headers;

    bool operator==(const EmailUnavailable&) const = default;
};

void from_json(const json::Json& j, EmailHeaders& headers);
void from_json(const json::Json& j, EmailSnapshotState& snapshot);
void from_json(const json::Json& j, EmailUnavailable& unavailable);

} // namespace keldra
