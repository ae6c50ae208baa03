/*
 * Checks the shared notebook tool helpers: the set of tool names, the reading of integers and
 * members out of loosely typed values, and the short phrases made from counts. The helpers are
 * free functions called on values built in place, so the tests share no state and need no order.
 */
#include "notebooks/NotebookToolVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

AnyCodableValue value(AnyCodableValue::Dictionary dictionary)
{
    return {std::move(dictionary)};
}

TEST(NotebookToolVocabularyTest, KnowsTheTwelveToolsByLowerCaseName)
{
    EXPECT_EQ(notebookToolNames().size(), 12u);
    EXPECT_TRUE(notebookToolNames().contains(QStringLiteral("ListCells").toLower()));
    EXPECT_TRUE(notebookToolNames().contains(QStringLiteral("readresult")));
    EXPECT_FALSE(notebookToolNames().contains(QStringLiteral("listcell")));
    EXPECT_FALSE(notebookToolNames().contains(QStringLiteral("runcell")));
    // Lookup is case-sensitive and the set holds the lower-case form, so a caller must lower a
    // name first.
    EXPECT_FALSE(notebookToolNames().contains(QStringLiteral("ListCells")));
}

TEST(NotebookToolVocabularyTest, ReadsIntegersAndMembers)
{
    // Fractions are cut toward zero. The double 9223372036854775808.0 is one past the largest
    // qint64 and is refused, while its negative is exactly the smallest and is accepted. Text and
    // booleans are not converted.
    const struct {
        AnyCodableValue value;
        std::optional<qint64> integer;
    } cases[] = {
        {{qint64(7)}, 7},
        {{4.9}, 4},
        {{-4.9}, -4},
        {{std::numeric_limits<double>::infinity()}, std::nullopt},
        {{std::nan("")}, std::nullopt},
        {{1e300}, std::nullopt},
        {{9223372036854775808.0}, std::nullopt},
        {{-9223372036854775808.0}, std::numeric_limits<qint64>::min()},
        {{QStringLiteral("7")}, std::nullopt},
        {{true}, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(notebookToolInteger(row.value), row.integer);

    const AnyCodableValue object = value({{QStringLiteral("found"), {qint64(3)}}});
    EXPECT_EQ(notebookToolMember(QStringLiteral("found"), object), AnyCodableValue{qint64(3)});
    EXPECT_FALSE(notebookToolMember(QStringLiteral("missing"), object));
    // The array holds the very object that has the member, so lookup must not reach into arrays.
    EXPECT_FALSE(notebookToolMember(QStringLiteral("found"), AnyCodableValue{AnyCodableValue::Array{object}}));
    EXPECT_FALSE(notebookToolMember(QStringLiteral("found"), AnyCodableValue{}));
}

TEST(NotebookToolVocabularyTest, PhrasesCounts)
{
    const QString label = QStringLiteral("\u201Cq\u201D");
    EXPECT_EQ(notebookToolMatchPhrase(label, 0), label + ": not found");
    EXPECT_EQ(notebookToolMatchPhrase(label, 1), label + ": 1 match");
    EXPECT_EQ(notebookToolMatchPhrase(QStringLiteral("the notebook"), 12), "the notebook: 12 matches");

    using Input = std::map<QString, AnyCodableValue>;
    EXPECT_EQ(notebookToolFilePhrase(1, Input{{QStringLiteral("under"), {QStringLiteral("src")}}}), "1 file under src");
    // A folder value that isn't text is left out of the phrase, not printed.
    EXPECT_EQ(notebookToolFilePhrase(3, Input{{QStringLiteral("under"), {qint64(2)}}}), "3 files");
    EXPECT_EQ(notebookToolFilePhrase(0, std::nullopt), "0 files");
}

} // namespace
} // namespace keldra
