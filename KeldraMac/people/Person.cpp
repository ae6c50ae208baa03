/*
 * Turns raw addresses and names into people and ranks them against a typed query. The constructor,
 * normalizedAddress() and the search share the same trimming and lower-casing, so addresses and
 * queries can be compared as plain strings. matches() normalizes the query once, asks matchKind()
 * about each person and sorts the hits with ranksBefore(). typedPerson() handles a query that is
 * itself a new address.
 */
#include "people/Person.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace keldra {

namespace {

QString normalized(const QString& text) { return text.trimmed().toLower(); }

bool isAddress(const QString& text)
{
    // The pattern knows lower-case letters only, so callers normalize first. It spans the whole
    // text and wants a last label of at least two letters: an ending of ".c" fails, ".co" passes.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-z0-9._%+-]+@[a-z0-9-]+(\\.[a-z0-9-]+)*\\.[a-z]{2,}$"));
    return text.size() <= 254 && pattern.match(text).hasMatch();
}

// Splits at every character that is neither a letter nor a number: "north-west o'clock" gives
// north, west, o and clock. Separators in a row yield no empty words.
QStringList nameWords(const QString& name)
{
    QStringList words;
    QString word;
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // The last word has no separator after it to trigger the append in the loop.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

} // namespace

Person::Person(const QString& address, const QString& name, const std::vector<QString>& others, KnownFrom knownFrom,
               qint64 replies)
    : name(name.trimmed()), knownFrom(knownFrom), replies(replies)
{
    const std::optional<QString> primary = normalizedAddress(address);
    // The fallback is lower-cased but not trimmed, and it does not enter the address list.
    id = primary.value_or(address.toLower());
    if (primary)
        addresses.push_back(*primary);
    for (const QString& other : others) {
        const QString candidate = normalized(other);
        // The primary address is already in the list, so a repeat of it is dropped here too.
        if (isAddress(candidate) && std::find(addresses.begin(), addresses.end(), candidate) == addresses.end())
            addresses.push_back(candidate);
    }
    // Cuts from the end, which keeps a valid primary address at the front: of 10 addresses the
    // last 2 go.
    if (addresses.size() > static_cast<size_t>(maxAddresses))
        addresses.erase(addresses.begin() + maxAddresses, addresses.end());
}

std::optional<QString> Person::normalizedAddress(const QString& address)
{
    const QString candidate = normalized(address);
    if (!isAddress(candidate))
        return std::nullopt;
    return candidate;
}

QString Person::displayName() const
{
    if (!name.isEmpty())
        return name;
    // Empty parts are skipped, so an id made only of "@" signs gives no pieces and is returned
    // whole.
    const QStringList pieces = id.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? id : pieces.front();
}

namespace person_known_from {

QString rawValue(Person::KnownFrom knownFrom)
{
    switch (knownFrom) {
    case Person::KnownFrom::replied:
        return QStringLiteral("replied");
    case Person::KnownFrom::typed:
        return QStringLiteral("typed");
    case Person::KnownFrom::calendar:
        break;
    }
    return QStringLiteral("calendar");
}

std::optional<Person::KnownFrom> fromRaw(const QString& raw)
{
    // Compares through rawValue(), so both directions share one set of strings. A new kind must
    // join this list too, or its string is not recognized.
    for (Person::KnownFrom knownFrom : {Person::KnownFrom::calendar, Person::KnownFrom::replied, Person::KnownFrom::typed}) {
        if (rawValue(knownFrom) == raw)
            return knownFrom;
    }
    return std::nullopt;
}

} // namespace person_known_from

namespace people_search {

bool isExact(const Person& person, const QString& query)
{
    const QString q = normalized(query);
    // An empty query would otherwise equal the name of a person who has none.
    if (q.isEmpty())
        return false;
    return normalized(person.name) == q || std::find(person.addresses.begin(), person.addresses.end(), q) !=
                                               person.addresses.end();
}

// Tests run from the strongest kind to the weakest, and the first hit decides. An empty q must be
// kept out by the caller, since every text starts with an empty one.
std::optional<MatchKind> matchKind(const Person& person, const QString& q)
{
    if (isExact(person, q))
        return MatchKind::exact;
    const QString name = normalized(person.name);
    const auto anyAddress = [&](auto test) { return std::any_of(person.addresses.begin(), person.addresses.end(), test); };
    const QStringList words = nameWords(name);
    // Any word of the name may match, so "west" is a prefix hit for "north-west". The whole name
    // is tested as well, because a query with a space or hyphen cannot start a single word.
    if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return word.startsWith(q); }) ||
        name.startsWith(q) || anyAddress([&](const QString& address) { return address.startsWith(q); }))
        return MatchKind::prefix;
    if (name.contains(q) || anyAddress([&](const QString& address) { return address.contains(q); }))
        return MatchKind::contains;
    return std::nullopt;
}

// Relies on the order of the MatchKind enumerators. Within a kind, calendar people come first,
// whatever the reply counts: one with 0 replies precedes a non-calendar person with 20. Then more
// replies win, then the display name.
bool ranksBefore(const Match& a, const Match& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    const bool aCalendar = a.person.knownFrom == Person::KnownFrom::calendar;
    const bool bCalendar = b.person.knownFrom == Person::KnownFrom::calendar;
    if (aCalendar != bCalendar)
        return aCalendar;
    if (a.person.replies != b.person.replies)
        return a.person.replies > b.person.replies;
    return QString::localeAwareCompare(a.person.displayName().toLower(), b.person.displayName().toLower()) < 0;
}

std::vector<Match> matches(const QString& query, const std::vector<Person>& people)
{
    const QString q = normalized(query);
    std::vector<Match> found;
    if (q.isEmpty())
        return found;
    for (const Person& person : people) {
        if (const std::optional<MatchKind> kind = matchKind(person, q))
            found.push_back({person, *kind});
    }
    // A stable sort keeps the input order of people who tie on everything.
    std::stable_sort(found.begin(), found.end(), ranksBefore);
    return found;
}

std::optional<Person> typedPerson(const QString& query, const std::vector<Person>& people)
{
    const std::optional<QString> address = Person::normalizedAddress(query);
    if (!address)
        return std::nullopt;
    // Looks through all stored addresses, not just the id, so a person's second address also
    // counts as known.
    const bool known = std::any_of(people.begin(), people.end(), [&](const Person& person) {
        return std::find(person.addresses.begin(), person.addresses.end(), *address) != person.addresses.end();
    });
    if (known)
        return std::nullopt;
    return Person(*address, QString(), {}, Person::KnownFrom::typed, 0);
}

} // namespace people_search

} // namespace keldra
