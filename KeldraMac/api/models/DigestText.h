#pragma once

#include <QString>

namespace keldra::DigestText {

// "no", "one" … "nine" for 0 to 9; any other number in decimal digits.
QString numberWord(qint64 number);
// The number word and the singular or the plural: "one thing", "two things".
QString countPhrase(qint64 number, const QString& singular, const QString& plural);
// The first character upper-cased, the rest unchanged.
QString capitalized(const QString& text);

} // namespace keldra::DigestText
