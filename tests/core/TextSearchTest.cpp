/*
 * Checks a text search that ignores case and accents and reports where its matches lie. A table
 * pairs queries and texts with the expected ranges, and one test runs it through both the range
 * and the yes-or-no query, which must agree. Further tests cover blank queries, letters particular
 * to a locale and the reuse of one search object for several texts.
 */
#include "core/TextSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace keldra {

// GoogleTest finds this through the namespace of its argument, so it has to stay outside the
// unnamed namespace below. A range {4, 6} prints as "[4, +6)".
void PrintTo(const TextRange& range, std::ostream* out)
{
    *out << "[" << range.start << ", +" << range.length << ")";
}

namespace {

struct TextSearchCase {
    const char* name;
    QString query;
    QString text;
    // Start and length count UTF-16 units of the text, not of the query; an empty list means no
    // match.
    QList<TextRange> ranges;
};

const std::vector<TextSearchCase>& textSearchCases()
{
    // The lengths of query and match may differ. "strass" has six letters but marks the five units
    // of "Straße", since half of a sharp s takes all of it, and "cafe" marks five units when a
    // combining accent follows. A character outside the basic plane counts as two units, so "note"
    // after one and a space starts at 3.
    static const std::vector<TextSearchCase> cases = {
        {"case ignored", QStringLiteral("budget"), QStringLiteral("The BUDGET and the Budget"), {{4, 6}, {19, 6}}},
        {"accents ignored both ways", QStringLiteral("cafe"), QStringLiteral("Café, CAFÉ, cafe"), {{0, 4}, {6, 4}, {12, 4}}},
        {"accented query finds plain text", QStringLiteral("résumé"), QStringLiteral("my resume"), {{3, 6}}},
        {"decomposed accent kept with its letter", QStringLiteral("cafe"), QStringLiteral("cafe\u0301!"), {{0, 5}}},
        {"sharp s equals ss", QStringLiteral("strasse"), QStringLiteral("Große Straße"), {{6, 6}}},
        {"ss query finds sharp s in the middle", QStringLiteral("grosse"), QStringLiteral("Große"), {{0, 5}}},
        {"query trimmed", QStringLiteral("  plan \n"), QStringLiteral("a plan"), {{2, 4}}},
        {"no overlaps", QStringLiteral("aa"), QStringLiteral("aaaa"), {{0, 2}, {2, 2}}},
        {"surrogate pair before the match counts two units", QStringLiteral("note"), QStringLiteral("\U0001D49C note"), {{3, 4}}},
        {"emoji in the query", QStringLiteral("\U0001F600 ok"), QStringLiteral("so \U0001F600 OK"), {{3, 5}}},
        {"different letter is no match", QStringLiteral("cafe"), QStringLiteral("cafa"), {}},
        {"half of a sharp s takes the whole letter", QStringLiteral("strass"), QStringLiteral("Straße"), {{0, 5}}},
        {"empty text", QStringLiteral("x"), QString(), {}},
        {"plain ascii, case ignored", QStringLiteral("Design Review"), QStringLiteral("the design review, DESIGN REVIEW"), {{4, 13}, {19, 13}}},
        {"ignorable control inside a match", QStringLiteral("ab"), QStringLiteral("xa\u0001b"), {{1, 3}}},
        {"line breaks are not ignored", QStringLiteral("a b"), QStringLiteral("a\nb a b"), {{4, 3}}},
    };
    return cases;
}

TEST(TextSearchTest, FindsRangesIgnoringCaseAndAccents)
{
    for (const auto& testCase : textSearchCases()) {
        SCOPED_TRACE(testCase.name);
        // The locale is given explicitly so that the results do not depend on the machine's
        // default.
        const TextSearch search(testCase.query, QLocale(QLocale::English));
        EXPECT_EQ(search.ranges(testCase.text), testCase.ranges);
        EXPECT_EQ(search.matches(testCase.text), !testCase.ranges.isEmpty());
    }
}

// This is the one case where matches() is true while ranges() is empty, so the rule checked for
// the table does not hold for blank queries.
TEST(TextSearchTest, BlankQueryMatchesEverythingAndMarksNothing)
{
    for (const QString& query : {QString(), QStringLiteral("   "), QStringLiteral("\n\t")}) {
        const TextSearch search(query);
        EXPECT_TRUE(search.isBlank());
        EXPECT_TRUE(search.matches(QStringLiteral("anything")));
        EXPECT_TRUE(search.matches(QString()));
        EXPECT_TRUE(search.ranges(QStringLiteral("anything")).isEmpty());
    }
}

TEST(TextSearchTest, LocalesThatTailorLettersKeepTheirRules)
{
    // In Czech "ch" is one letter of its own: its "c" is no "c".
    EXPECT_FALSE(TextSearch(QStringLiteral("c"), QLocale(QLocale::Czech)).matches(QStringLiteral("chata")));
    EXPECT_TRUE(TextSearch(QStringLiteral("c"), QLocale(QLocale::English)).matches(QStringLiteral("chata")));
    // A "c" that stands alone is still found in Czech, so the miss above comes from the "ch".
    EXPECT_TRUE(TextSearch(QStringLiteral("c"), QLocale(QLocale::Czech)).matches(QStringLiteral("cena")));
}

TEST(TextSearchTest, OneSearchServesManyTexts)
{
    // The miss in between must leave nothing behind that affects the next text.
    const TextSearch search(QStringLiteral("éte"), QLocale(QLocale::French));
    EXPECT_TRUE(search.matches(QStringLiteral("Un ÉTÉ chaud")));
    EXPECT_FALSE(search.matches(QStringLiteral("hiver")));
    EXPECT_EQ(search.ranges(QStringLiteral("ete")), (QList<TextRange>{{0, 3}}));
}

} // namespace
} // namespace keldra
