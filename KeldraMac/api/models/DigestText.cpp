#include "DigestText.h"

#include <array>

namespace keldra::DigestText {

QString numberWord(qint64 number)
{
    static const std::array<const char*, 10> words{
        "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (number >= 0 && number < static_cast<qint64>(words.size()))
        return QString::fromLatin1(words[static_cast<std::size_t>(number)]);
    return QString::number(number);
}

QString countPhrase(qint64 number, const QString& singular, const QString& plural)
{
    return numberWord(number) + QLatin1Char(' ') + (number == 1 ? singular : plural);
}

QString capitalized(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace keldra::DigestText
