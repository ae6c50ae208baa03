// Absorbing a server text into text being edited: echoes, adoption, line merges and conflicts.

#include "documents/EditedText.h"
#include "documents/ThreeWayMerge.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Outcome = EditedText::AbsorbOutcome;

// Checks the line merge by itself and as EditedText uses it when a server text arrives. Each row
// of a table goes through ThreeWayMerge and then through absorb, and the two must agree: a merge
// replaces the local text, a conflict leaves it, and the server text becomes the base either way.
// The next test follows one EditedText through a series of calls, each relying on the bases left
// by those before, with times given as offsets from this fixed moment. The last one finds the size
// at which a diff is refused.
const Timestamp mergeStart{std::chrono::seconds(1'750'000'000)};

// Puts line feeds between the parts only, so a final line feed is asked for with an empty last
// part: A, B and "" give "A\nB\n".
QString lines(std::initializer_list<const char*> parts)
{
    QStringList joined;
    for (const char* part : parts)
        joined.append(QString::fromLatin1(part));
    return joined.join(QLatin1Char('\n'));
}

TEST(EditedTextMergeTest, LocalAndServerEditsMergeByLineOrConflict)
{
    struct Case {
        const char* name;
        QString base;
        QString local;
        QString server;
        // No value stands for a conflict, which is different from a merge that yields an empty
        // text.
        std::optional<QString> merged;
    };
    // An insertion at the edge of a replaced range merges, one inside it conflicts. With base A B
    // C D and a server that turns B C into S, a local L before B gives A L S D, while L between B
    // and C gives no result. In the NFC row the local accent is only encoded differently, so that
    // line counts as unchanged and the server's B replaces it.
    const std::vector<Case> cases{
        {"server appends", lines({"A", "B", "C"}), lines({"A", "X", "C"}), lines({"A", "B", "C", "D"}),
         lines({"A", "X", "C", "D"})},
        {"same change once", lines({"A", "B", "C"}), lines({"A", "X", "C"}), lines({"A", "X", "C", "D"}),
         lines({"A", "X", "C", "D"})},
        {"different insertions at one place", lines({"A", "B"}), lines({"A", "L", "B"}), lines({"A", "S", "B"}),
         std::nullopt},
        {"insertion goes before a replacement", lines({"A", "B", "C"}), lines({"A", "X", "C"}),
         lines({"A", "Y", "B", "C"}), lines({"A", "Y", "X", "C"})},
        {"insertion inside a replaced range", lines({"A", "B", "C", "D"}), lines({"A", "B", "L", "C", "D"}),
         lines({"A", "S", "D"}), std::nullopt},
        {"insertion right before a replaced range", lines({"A", "B", "C", "D"}), lines({"A", "L", "B", "C", "D"}),
         lines({"A", "S", "D"}), lines({"A", "L", "S", "D"})},
        {"insertion right after a replaced range", lines({"A", "B", "C", "D"}), lines({"A", "B", "C", "L", "D"}),
         lines({"A", "S", "D"}), lines({"A", "S", "L", "D"})},
        {"adjacent lines", lines({"A", "B", "C"}), lines({"X", "B", "C"}), lines({"A", "Y", "C"}),
         lines({"X", "Y", "C"})},
        {"same line changed differently", lines({"A", "B"}), lines({"A", "X"}), lines({"A", "Y"}), std::nullopt},
        {"lines compared in NFC", QString::fromUtf8("A\ncaf\u00e9\nC"), QString::fromUtf8("A\ncafe\u0301\nX"),
         QStringLiteral("A\nB\nC"), QStringLiteral("A\nB\nX")},
        {"final line feed kept", lines({"A", "B", ""}), lines({"X", "B", ""}), lines({"A", "B", "C", ""}),
         lines({"X", "B", "C", ""})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreeWayMerge::merge(c.base, c.local, c.server), c.merged) << c.name;

        EditedText text{c.base, c.local, {}};
        const Outcome outcome = text.absorb(c.server, mergeStart);
        EXPECT_EQ(outcome, c.merged ? Outcome::merged : Outcome::conflict) << c.name;
        EXPECT_EQ(text.base, c.server) << c.name;
        EXPECT_EQ(text.local, c.merged.value_or(c.local)) << c.name;
        // The replaced base is remembered with the time of the call, which is what later echoes
        // are measured against.
        EXPECT_EQ(text.formerBases, (std::vector<EditedText::FormerBase>{{c.base, mergeStart}})) << c.name;
    }
}

TEST(EditedTextMergeTest, EchoesAreIgnoredForAMinuteAndUneditedTextIsAdopted)
{
    EditedText text;
    // Base and local are both still empty, so there is no edit to protect and the text is simply
    // taken over.
    EXPECT_EQ(text.absorb(QStringLiteral("one"), mergeStart), Outcome::adopted);
    EXPECT_EQ(text.local, QStringLiteral("one"));
    text.local = QStringLiteral("two");
    text.advanceBase(QStringLiteral("two"), mergeStart + std::chrono::seconds(1));
    text.advanceBase(QStringLiteral("two"), mergeStart + std::chrono::seconds(2));
    // The two are the empty start and "one".
    EXPECT_EQ(text.formerBases.size(), 2U) << "advancing to the base itself adds nothing";

    text.local = QStringLiteral("edited");
    EXPECT_EQ(text.absorb(QString::fromUtf8("two\u0301"), mergeStart + std::chrono::seconds(3)), Outcome::conflict);
    // Moves the accented text from base to former base, so that its next arrival is an echo and
    // not news.
    text.advanceBase(QStringLiteral("two"), mergeStart + std::chrono::seconds(3));
    EXPECT_EQ(text.absorb(QString::fromUtf8("two\u0301").normalized(QString::NormalizationForm_D),
                  mergeStart + std::chrono::seconds(3)),
        Outcome::ignored)
        << "an earlier base in another normal form is an echo";
    EXPECT_EQ(text.absorb(QStringLiteral("two"), mergeStart + std::chrono::seconds(3)), Outcome::ignored);
    // "one" was replaced at second 1, so it is 30 seconds old here and exactly 60 at second 61
    // below, where it no longer counts as an echo.
    EXPECT_EQ(text.absorb(QStringLiteral("one"), mergeStart + std::chrono::seconds(31)), Outcome::ignored);
    EXPECT_EQ(text.local, QStringLiteral("edited"));
    // At sixty seconds the old base is news again: it conflicts with the edit and the edit stays.
    EXPECT_EQ(text.absorb(QStringLiteral("one"), mergeStart + std::chrono::seconds(61)), Outcome::conflict);
    EXPECT_EQ(text.base, QStringLiteral("one"));
    EXPECT_EQ(text.local, QStringLiteral("edited"));

    for (int save = 0; save < 10; ++save)
        text.advanceBase(QString::number(save), mergeStart + std::chrono::seconds(70 + save));
    // Only eight former bases are kept. The newest is "8" because "9", the last save, is the base
    // itself.
    EXPECT_EQ(text.formerBases.size(), 8U);
    EXPECT_EQ(text.formerBases.back().text, QStringLiteral("8"));
}

TEST(EditedTextMergeTest, TooLargeADiffIsNotTried)
{
    // Different prefixes leave the lists without a single common line.
    const auto numbered = [](int count, const QString& prefix) {
        QStringList result;
        for (int line = 0; line < count; ++line)
            result.append(prefix + QString::number(line));
        return result;
    };
    // 2000 lines against 2000 are still compared, 2001 against 2001 are refused.
    EXPECT_FALSE(ThreeWayMerge::hunks(numbered(2001, "a"), numbered(2001, "b")));
    EXPECT_TRUE(ThreeWayMerge::hunks(numbered(2000, "a"), numbered(2000, "b")));

    EditedText text{numbered(2001, "a").join('\n'), numbered(2001, "l").join('\n'), {}};
    // For the caller a refused diff is an ordinary conflict.
    EXPECT_EQ(text.absorb(numbered(2001, "s").join('\n'), mergeStart), Outcome::conflict);
}

} // namespace
} // namespace keldra
