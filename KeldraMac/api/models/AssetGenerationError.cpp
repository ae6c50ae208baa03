/*
 * Supplies the one sentence shown for this error, whichever asset it names.
 */
#include "AssetGenerationError.h"

namespace keldra {

QString AssetGenerationError::userMessage() const
{
    return QStringLiteral("The generation ended before the server acknowledged it.");
}

} // namespace keldra
