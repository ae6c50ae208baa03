/*
 * Checks the length and every character itself, so QUuid only reads text already in the plain
 * form.
 */
#include "core/PlainUuid.h"

namespace keldra {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QUuid> plainUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    // The all-zero UUID passes too, so a returned value can still be a null QUuid.
    return QUuid::fromString(text);
}

} // namespace keldra
