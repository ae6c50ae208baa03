#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// The metadata of an e-mail node. Dates stay the server's strings. Decoded strictly: a present key
// of the wrong type fails the record.
struct APIEmailMetadata {
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> subject;
    std::optional<QString> date;
    std::optional<QString> threadId; // the mail provider's conversation id
    std::optional<QString> internalDate;
    std::optional<QString> cc;
    std::optional<QString> bcc;
    std::optional<QString> gmailUrl;

    // The message in the mail provider's web client: the given https address, else the all-mail
    // view of the conversation when the thread id is a plain identifier.
    std::optional<QUrl> mailLink() const;

    bool operator==(const APIEmailMetadata&) const = default;
};

void from_json(const json::Json& j, APIEmailMetadata& metadata);

} // namespace keldra
