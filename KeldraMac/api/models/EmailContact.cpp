/*
 * Decodes a contact in two steps: the id strictly, then the label and the nested data tolerantly.
 * The id comes first because it also serves as the fallback for label and emails.
 */
#include "EmailContact.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, EmailContact::Extra& extra)
{
    extra.isSelf = json::optional<bool>(j, "isSelf");
    extra.emails = json::optional<std::vector<QString>>(j, "emails");
    extra.source = json::optional<QString>(j, "source");
    extra.replies = json::optional<qint64>(j, "replies");
}

void from_json(const json::Json& j, EmailContact& contact)
{
    contact.id = json::required<QString>(j, "id");
    contact.label = SafeDecode::tolerant<QString>(j, "label").value_or(contact.id);
    // One mistyped member, say a text for replies, also discards isSelf, emails and source.
    const auto extra = SafeDecode::tolerant<EmailContact::Extra>(j, "data").value_or(EmailContact::Extra{});
    contact.isSelf = extra.isSelf.value_or(false);
    contact.emails = extra.emails.value_or(std::vector<QString>{contact.id});
    contact.source = extra.source;
    contact.replies = extra.replies;
}

} // namespace keldra
