#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <variant>

namespace keldra {

// One e-mail as the backend reads it from the user's mailbox.
struct EmailDetail {
    QString body;

    bool operator==(const EmailDetail&) const = default;
};

// Why an e-mail cannot be read: "not_found", "no_readable_body", "access", or another reason when the
// mailbox did not answer.
struct EmailUnavailable {
    QString reason;

    bool operator==(const EmailUnavailable&) const = default;
};

// The reply of reading one e-mail: its detail when "state" is exactly "ok", otherwise why not.
struct EmailReadResult {
    std::variant<EmailDetail, EmailUnavailable> value;

    const EmailDetail* ok() const { return std::get_if<EmailDetail>(&value); }
    const EmailUnavailable* unavailable() const { return std::get_if<EmailUnavailable>(&value); }

    bool operator==(const EmailReadResult&) const = default;
};

void from_json(const json::Json& j, EmailDetail& detail);
void from_json(const json::Json& j, EmailUnavailable& unavailable);
void from_json(const json::Json& j, EmailReadResult& result);

} // namespace keldra
