#pragma once

#include "api/models/APIDailyDigestSections.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldra::DigestText {

// "no", "one" … "nine" for 0 to 9; any other number in decimal digits.
QString numberWord(qint64 number);
// The number word and the singular or the plural: "one thing", "two things".
QString countPhrase(qint64 number, const QString& singular, const QString& plural);
// The first character upper-cased, the rest unchanged.
QString capitalized(const QString& text);
// "a", "a and b", "a, b and c", "a, b, c, and two more".
QString naturalList(const QStringList& texts);
// A finished item as a short clause: no backticks, no leading "Label:", cut at the first ",", ";"
// or "(", at most 70 characters and lower-cased when it starts like a sentence. May be empty.
QString clause(const QString& item);
// The sentences about linked work; empty without work.
QString workParagraph(const std::vector<APIDailyDigestSections::Work>& work);

// "Tuesday, March 5" in English whatever the locale, the day never moved by the time zone; a text
// that is no readable day comes back unchanged.
QString dateTitle(const QString& localDate);
// "3 days" for "nudge3", "A week" for "nudge7", none for any other reason.
std::optional<QString> quietLabel(const std::optional<QString>& reason);
QString changeSymbol(const QString& kind);
QString changeLabel(const QString& kind);

} // namespace keldra::DigestText
