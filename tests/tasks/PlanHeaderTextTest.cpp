/*
 * Checks that the two texts of a plan header are trimmed and joined with a blank line between
 * them, skipping an empty one, and that a joined text splits back into the pair.
 */
#include "tasks/PlanHeaderText.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(PlanHeaderTextTest, WhyItMattersJoinsAndSplitsAtBlankLines)
{
    EXPECT_EQ(whyItMattersText(EditablePlanHeader{"", " A ", "B\n", {}}), "A\n\nB");
    EXPECT_EQ(whyItMattersText(EditablePlanHeader{"", "", "B", {}}), "B");
    EXPECT_EQ(whyItMattersText(EditablePlanHeader{}), "");

    struct Case {
        const char* text;
        QString importance;
        QString costOfInaction;
    };
    // Only the first blank line splits, so later ones stay in the second text; a single newline
    // splits nothing.
    for (const Case& c : {Case{"A\n\nB", "A", "B"}, Case{"A\n\nB\n\nC", "A", "B\n\nC"},
                          Case{"  A  \n\n\n\n\n  B  ", "A", "B"}, Case{"   ", "", ""}, Case{"B", "B", ""},
                          Case{"A\nstill A", "A\nstill A", ""}}) {
        EXPECT_EQ(splitWhyItMatters(c.text), std::make_pair(c.importance, c.costOfInaction)) << c.text;
    }
}

} // namespace
} // namespace keldra
