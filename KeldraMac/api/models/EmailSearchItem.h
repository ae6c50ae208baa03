#pragma once

#include "api/models/EmailRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

class Defaults;

// One hit of email search, and the stored form of a recently opened email (which carries an empty
// snippet, no matchedBy and neither denseScore nor incomplete).
struct EmailSearchItem {
    EmailRef ref;
    QString gmailThreadId;
    QString accountEmail;
    QString subject;
    // The From header as text: display name and address.
    QString from;
    std::vector<QString> to;
    // The server's timestamp text; parsed where a date is shown.
    QString date;
    QString snippet;
    std::vector<QString> matchedBy;
    std::optional<double> denseScore;
    QString externalUrl;
    // The server could not load the email's details.
    std::optional<bool> incomplete;

    // "accountId:messageId": the identity in lists and in the recent list's removal of duplicates.
    QString id() const { return ref.listId(); }

    bool operator==(const EmailSearchItem&) const = default;
};

void to_json(json::Json& j, const EmailSearchItem& item);
void from_json(const json::Json& j, EmailSearchItem& item);

// The recently opened emails as kept in the user's defaults: one JSON array of items under
// "emails.recentlyOpened.v1".
namespace stored_recent_emails {
extern const char* const key;
// The stored list in its order; empty when there is none or any part of it does not read (one bad
// entry empties the list, and the stored value is left as it is).
std::vector<EmailSearchItem> load(const Defaults& defaults);
void save(Defaults& defaults, const std::vector<EmailSearchItem>& items);
} // namespace stored_recent_emails

} // namespace keldra
