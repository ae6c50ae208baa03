#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One person the user deals with: a name, the person's addresses and how the person is known.
struct Person {
    enum class KnownFrom { calendar, replied, typed };

    static constexpr int maxAddresses = 8;

    // The normalized primary address, or the primary address lower-cased when it is no address.
    QString id;
    QString name;
    // Normalized valid addresses without repeats, the primary one first when it is valid.
    std::vector<QString> addresses;
    KnownFrom knownFrom = KnownFrom::calendar;
    qint64 replies = 0;

    Person() = default;
    Person(const QString& address, const QString& name, const std::vector<QString>& addresses, KnownFrom knownFrom,
           qint64 replies);

    // Trimmed and lower-cased, at most 254 characters, and of the address pattern; none otherwise.
    static std::optional<QString> normalizedAddress(const QString& address);
    // The name, else the part of the id before "@".
    QString displayName() const;

    bool operator==(const Person&) const = default;
};

namespace person_known_from {

QString rawValue(Person::KnownFrom knownFrom);
std::optional<Person::KnownFrom> fromRaw(const QString& raw);

} // namespace person_known_from

// Matching a typed query against people: exact, then prefix, then contains.
namespace people_search {

enum class MatchKind { exact, prefix, contains };

struct Match {
    Person person;
    MatchKind kind = MatchKind::contains;

    bool operator==(const Match&) const = default;
};

// Best first; empty for an empty query.
std::vector<Match> matches(const QString& query, const std::vector<Person>& people);
// The query already trimmed and lower-cased.
std::optional<MatchKind> matchKind(const Person& person, const QString& normalizedQuery);
bool isExact(const Person& person, const QString& query);
// A person made from a typed address that none of the people has; none otherwise.
std::optional<Person> typedPerson(const QString& query, const std::vector<Person>& people);
bool ranksBefore(const Match& a, const Match& b);

} // namespace people_search

} // namespace keldra
