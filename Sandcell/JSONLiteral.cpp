/*
 * Turns text into a quoted, escaped JSON string, or an empty one when encoding fails.
 */
#include "sandcell/JSONLiteral.h"

#include "sandcell/JSONValue.h"

namespace sandcell {

QString jsonLiteral(const QString& text)
{
    try {
        return QString::fromUtf8(JSONValue(text).encoded());
    } catch (const JSONValue::EncodingError&) {
        return QStringLiteral("\"\"");
    }
}

} // namespace sandcell
