#pragma once

#include "api/models/EmailAttachment.h"
#include "api/models/EmailEnvelope.h"
#include "api/models/EmailFormat.h"
#include "api/models/EmailLiveAccess.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The backend's index of an email.
struct EmailIndexedInfo {
    qint64 chunks = 0;
    // The revision of the text that was indexed.
    QString revision;

    bool operator==(const EmailIndexedInfo&) const = default;
};

// One email as the backend reads it; its gmailThreadId keys the conversation read.
struct EmailDetail : EmailEnvelope {
    QString body;
    // The server's tag of this version of the body, sent back with saves and highlight requests.
    QString bodyRevision;
    // The layout spans of body; the one field that may be replaced after decoding.
    std::optional<EmailFormat> format;
    QString externalUrl;
    // "gmail" read live, "keldraed_snapshot" the copy kept with a Thread, any other an indexed copy.
    QString origin;
    std::optional<Timestamp> fetchedAt;
    std::optional<Timestamp> snapshotAt;
    // body holds only the first part of a longer message.
    bool truncated = false;
    std::optional<EmailLiveAccess> liveAccess;
    std::vector<EmailAttachment> attachments;
    // False when this copy does not know its attachments; absent reads as true.
    std::optional<bool> attachmentsKnown;
    std::optional<EmailIndexedInfo> indexed;

    bool attachmentListComplete() const { return attachmentsKnown.value_or(true); }

    bool operator==(const EmailDetail&) const = default;
};

void from_json(const json::Json& j, EmailIndexedInfo& indexed);
void from_json(const json::Json& j, EmailDetail& detail);

} // namespace keldra
