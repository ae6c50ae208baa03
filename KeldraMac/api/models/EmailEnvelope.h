#pragma once

#include "api/models/EmailRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <vector>

namespace keldra {

// The fields an email's detail, its headers and a conversation's message open with, in this order.
struct EmailEnvelope {
    EmailRef ref;
    // The provider's thread the email belongs to.
    QString gmailThreadId;
    QString subject;
    // The From header as text: display name and address.
    QString from;
    std::vector<QString> to;
    std::vector<QString> cc;
    // The server's timestamp text; parsed where a date is shown.
    QString date;

    bool operator==(const EmailEnvelope&) const = default;
};

void from_json(const json::Json& j, EmailEnvelope& envelope);

} // namespace keldra
