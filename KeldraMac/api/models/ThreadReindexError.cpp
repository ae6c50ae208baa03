/*
 * Picks the text to show; a timeout has fixed wording and does not consult the stored message.
 */
#include "ThreadReindexError.h"

namespace keldra {

QString ThreadReindexError::userMessage() const
{
    if (kind_ == Kind::timedOut)
        return QStringLiteral("Re-index timed out");
    return message_.value_or(QStringLiteral("Re-index failed"));
}

} // namespace keldra
