/*
 * Turns stretches of UTF-16 into well-formed text, and hashes ranges and counts characters. The
 * range overload slices first and passes the slice on, so a pair cut by an edge is judged as
 * unpaired.
 */
#include "email/EmailRange.h"

#include "core/Graphemes.h"

#include <QHashFunctions>

#include <algorithm>

namespace keldra {

std::size_t qHash(const EmailRange& range, std::size_t seed)
{
    return qHashMulti(seed, range.lower, range.upper);
}

QString emailText(QStringView units, EmailRange range)
{
    return emailText(units.sliced(range.lower, range.length()));
}

bool holdsSurrogate(QStringView units)
{
    // Without an early exit the test runs over many units at once.
    bool found = false;
    // The mask keeps the top five bits: 0xDC05 gives 0xD800 and counts, 0xE000 stays 0xE000 and
    // does not.
    for (QChar c : units)
        found |= (c.unicode() & 0xF800) == 0xD800;
    return found;
}

QString emailText(QStringView units)
{
    QString text = units.toString();
    if (!holdsSurrogate(units))
        return text;
    const qsizetype count = text.size();
    QChar* data = nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = units[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < count && units[i + 1].isLowSurrogate()) {
            // Steps over the low half too, so D83D DE00 survives whole while DE00 D83D becomes two
            // replacement characters.
            ++i;
            continue;
        }
        if (!data)
            data = text.data();
        data[i] = QChar::ReplacementCharacter;
    }
    return text;
}

int characterCountOf(QStringView text)
{
    const bool printableAscii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    return printableAscii ? int(text.size()) : characterCount(text.toString());
}

} // namespace keldra
