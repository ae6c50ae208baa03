/*
 * Decodes the fields shared by email details and conversation messages, whose decoders call this
 * one first. An empty "to" or "cc" list is accepted, but a missing one fails.
 */
#include "api/models/EmailEnvelope.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailEnvelope& envelope)
{
    envelope.ref = json::required<EmailRef>(j, "ref");
    envelope.gmailThreadId = json::required<QString>(j, "gmailThreadId");
    envelope.subject = json::required<QString>(j, "subject");
    envelope.from = json::required<QString>(j, "from");
    envelope.to = json::required<std::vector<QString>>(j, "to");
    envelope.cc = json::required<std::vector<QString>>(j, "cc");
    envelope.date = json::required<QString>(j, "date");
}

} // namespace keldra
