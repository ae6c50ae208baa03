/*
 * Checks how a person is built from raw addresses and names, and how a typed query finds and ranks
 * people. Construction normalizes the input, so the matching tests can compare against trimmed,
 * lower-case addresses. Matching gives each person a kind, which comes first in the order, and a
 * full address that no known person has can be turned into a person of its own.
 */
#include "people/Person.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using people_search::MatchKind;

// Fills in a calendar contact without replies or further addresses, so each test names just what
// matters to it.
Person contact(const QString& address, const QString& name, Person::KnownFrom from = Person::KnownFrom::calendar,
               qint64 replies = 0)
{
    return Person(address, name, {}, from, replies);
}

TEST(Person, NormalizesItsAddressesAndDisplayName)
{
    // The main address is trimmed and lower-cased into the id. Of the further ones, the first
    // repeats the id, the second has no dot in its host and is dropped, and the third is kept in
    // lower case.
    const Person person(QStringLiteral("  Dana@Example.COM "), QStringLiteral(" Dana Reyes \n"),
                        {QStringLiteral("dana@example.com"), QStringLiteral("bad@host"), QStringLiteral("D@Work.io")},
                        Person::KnownFrom::replied, 3);
    EXPECT_EQ(person.id, QStringLiteral("dana@example.com"));
    EXPECT_EQ(person.name, QStringLiteral("Dana Reyes"));
    EXPECT_EQ(person.addresses, (std::vector<QString>{QStringLiteral("dana@example.com"), QStringLiteral("d@work.io")}));
    for (const char* invalid : {"a@b", "a@b.c", "Not An Address"}) {
        const Person odd(QString::fromLatin1(invalid), QString(), {}, Person::KnownFrom::typed, 0);
        EXPECT_EQ(odd.id, QString::fromLatin1(invalid).toLower());
        EXPECT_TRUE(odd.addresses.empty());
    }
    // 250 letters plus the 5 characters of "@b.co" make 255, which is too long for an address.
    EXPECT_EQ(Person::normalizedAddress(QString(250, QLatin1Char('a')) + QStringLiteral("@b.co")), std::nullopt);
    std::vector<QString> many;
    for (int i = 0; i < 10; ++i)
        many.push_back(QStringLiteral("p%1@x.io").arg(i));
    // The id "x" is no address and takes no place, so the limit of eight falls on the ten further
    // addresses.
    EXPECT_EQ(Person(QStringLiteral("x"), {}, many, Person::KnownFrom::calendar, 0).addresses.size(), 8u);
    // Without a name, the part before the @ is shown. In "@@" that part is empty, so the whole
    // text is shown.
    EXPECT_EQ(contact(QStringLiteral("ann@x.io"), {}).displayName(), QStringLiteral("ann"));
    EXPECT_EQ(contact(QStringLiteral("@@"), {}).displayName(), QStringLiteral("@@"));
}

TEST(PeopleSearch, MatchKindsByNameWordsAndAddresses)
{
    const Person dana = contact(QStringLiteral("dana@example.com"), QStringLiteral("Dana O'Brien, Jr"));
    // The apostrophe and the comma split words, so "bri" and "jr" each begin one, and "dana o"
    // begins the full name. "exam" starts the host of the address, which counts as contained and
    // not as a prefix, just like "rien" inside a word.
    const std::vector<std::pair<const char*, std::optional<MatchKind>>> cases{
        {"dana o'brien, jr", MatchKind::exact}, {"dana@example.com", MatchKind::exact}, {"bri", MatchKind::prefix},
        {"jr", MatchKind::prefix},   {"dana o", MatchKind::prefix},  {"exam", MatchKind::contains},
        {"rien", MatchKind::contains}, {"zed", std::nullopt},
    };
    for (const auto& [query, kind] : cases)
        EXPECT_EQ(people_search::matchKind(dana, QString::fromUtf8(query)), kind) << query;
    // A blank query matches nobody, rather than everybody.
    EXPECT_TRUE(people_search::matches(QStringLiteral("   "), {dana}).empty());
}

TEST(PeopleSearch, OrdersByKindThenCalendarThenRepliesThenName)
{
    // Worked through for "anders": the exact name wins although it has no replies; then the
    // calendar contacts, Cy with 4 replies before Al and Bob with 1 each, who fall back to name
    // order. Zoe's 9 replies do not lift her above the calendar.
    const std::vector<Person> people{
        contact(QStringLiteral("zoe@x.io"), QStringLiteral("Zoe Anders"), Person::KnownFrom::replied, 9),
        contact(QStringLiteral("bob@x.io"), QStringLiteral("bob Anders"), Person::KnownFrom::calendar, 1),
        contact(QStringLiteral("al@x.io"), QStringLiteral("Al Anders"), Person::KnownFrom::calendar, 1),
        contact(QStringLiteral("cy@x.io"), QStringLiteral("Cy Anders"), Person::KnownFrom::calendar, 4),
        contact(QStringLiteral("anders@x.io"), QStringLiteral("Anders"), Person::KnownFrom::replied, 0),
    };
    QStringList order;
    for (const people_search::Match& match : people_search::matches(QStringLiteral("anders"), people))
        order.append(match.person.id);
    EXPECT_EQ(order, (QStringList{QStringLiteral("anders@x.io"), QStringLiteral("cy@x.io"), QStringLiteral("al@x.io"),
                                  QStringLiteral("bob@x.io"), QStringLiteral("zoe@x.io")}));
    // An address that a known person already has gives no typed person, so nobody is listed twice.
    EXPECT_EQ(people_search::typedPerson(QStringLiteral("zoe@x.io"), people), std::nullopt);
    const std::optional<Person> typed = people_search::typedPerson(QStringLiteral(" New@X.io"), people);
    // Ends the test before the empty optional would be dereferenced.
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->id, QStringLiteral("new@x.io"));
    EXPECT_EQ(typed->knownFrom, Person::KnownFrom::typed);
}

} // namespace
} // namespace keldra
