/*
 * Converts email search hits to and from JSON, and keeps the list of recently opened emails in the
 * user's defaults in that same form. Because search replies and the stored list share one
 * from_json, a newly required key would also make lists saved earlier unreadable. load and save
 * treat the list as one text: there is no reading or changing of a single entry.
 */
#include "api/models/EmailSearchItem.h"

#include "core/Defaults.h"
#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailSearchItem& item)
{
    j = json::Json::object();
    // Indexing creates the "ref" member, which EmailRef's own to_json then fills as a nested
    // object.
    to_json(j["ref"], item.ref);
    json::put(j, "gmailThreadId", item.gmailThreadId);
    json::put(j, "accountEmail", item.accountEmail);
    json::put(j, "subject", item.subject);
    json::put(j, "from", item.from);
    json::put(j, "to", item.to);
    json::put(j, "date", item.date);
    json::put(j, "snippet", item.snippet);
    json::put(j, "matchedBy", item.matchedBy);
    json::put(j, "denseScore", item.denseScore);
    json::put(j, "externalUrl", item.externalUrl);
    json::put(j, "incomplete", item.incomplete);
}

void from_json(const json::Json& j, EmailSearchItem& item)
{
    item.ref = json::required<EmailRef>(j, "ref");
    item.gmailThreadId = json::required<QString>(j, "gmailThreadId");
    item.accountEmail = json::required<QString>(j, "accountEmail");
    item.subject = json::required<QString>(j, "subject");
    item.from = json::required<QString>(j, "from");
    item.to = json::required<std::vector<QString>>(j, "to");
    item.date = json::required<QString>(j, "date");
    item.snippet = json::required<QString>(j, "snippet");
    item.matchedBy = json::required<std::vector<QString>>(j, "matchedBy");
    // Optional here and for incomplete, because stored recent emails carry neither; snippet and
    // matchedBy are required even when empty.
    item.denseScore = json::optional<double>(j, "denseScore");
    item.externalUrl = json::required<QString>(j, "externalUrl");
    item.incomplete = json::optional<bool>(j, "incomplete");
}

namespace stored_recent_emails {

const char* const key = "emails.recentlyOpened.v1";

std::vector<EmailSearchItem> load(const Defaults& defaults)
{
    const std::optional<QString> stored = defaults.string(QLatin1String(key));
    if (!stored)
        return {};
    try {
        return json::JsonCoder<std::vector<EmailSearchItem>>::decode(json::parse(stored->toUtf8()));
    } catch (const DecodingError&) {
        // The array is decoded as a whole, so a last entry without "subject" loses the readable
        // ones before it too. Callers cannot tell this from an empty store, and a later save
        // overwrites the unreadable text.
        return {};
    }
}

// Replaces the whole stored list with items, in their order; removing duplicates or limiting the
// length is left to the caller.
void save(Defaults& defaults, const std::vector<EmailSearchItem>& items)
{
    json::Json j;
    json::JsonCoder<std::vector<EmailSearchItem>>::encode(j, items);
    defaults.setString(QLatin1String(key), QString::fromUtf8(json::serialize(j)));
}

} // namespace stored_recent_emails

} // namespace keldra
