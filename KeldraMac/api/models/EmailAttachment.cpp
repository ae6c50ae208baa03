/*
 * Decodes one attachment, keeping an absent name or size distinct from an empty name or a zero
 * size.
 */
#include "api/models/EmailAttachment.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailAttachment& attachment)
{
    attachment.filename = json::optional<QString>(j, "filename");
    attachment.mimeType = json::optional<QString>(j, "mimeType");
    attachment.size = json::optional<qint64>(j, "size");
}

} // namespace keldra
