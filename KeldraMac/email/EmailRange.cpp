#include "email/EmailRange.h"

#include <QHashFunctions>

namespace keldra {

std::size_t qHash(const EmailRange& range, std::size_t seed)
{
    return qHashMulti(seed, range.lower, range.upper);
}

QString emailText(QStringView units, EmailRange range)
{
    return emailText(units.sliced(range.lower, range.length()));
}

QString emailText(QStringView units)
{
    QString text = units.toString();
    const qsizetype count = text.size();
    QChar* data = nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = units[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < count && units[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!data)
            data = text.data();
        data[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace keldra
