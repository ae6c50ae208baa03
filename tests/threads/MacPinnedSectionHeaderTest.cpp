/*
 * Checks which group header stays pinned at the top of a scrolling list and how far the next
 * header pushes it up. MacPinnedHeaders holds the measured tops by group key and the header
 * height, and signals when they change. The placement is computed from those values and the groups
 * on show, and the view follows the signals. A header has reached the top at 0 or below; the last
 * group to do so is pinned.
 */
#include "ui/MacPinnedHeaders.h"
#include "threads/views/MacPinnedSectionHeader.h"
#include "ui/MacSectionHeader.h"

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

using Placement = MacPinnedSectionHeader::Placement;
using ListSection = ThreadListSection;

// Only the number of threads matters to the header, so they are filled with plain counting ids.
MacThreadGroup group(ListSection section, int threads)
{
    MacThreadGroup result{section, {}};
    for (int index = 0; index < threads; ++index)
        result.threads.push_back({.id = QString::number(index), .title = QStringLiteral("t"), .section = section});
    return result;
}

const std::vector<MacThreadGroup> threeGroups{
    group(ListSection::action, 2), group(ListSection::other, 5), group(ListSection::resolved, 1)};

// A key missing from tops stands for a group not measured yet. The expected placement lists the
// section, its thread count and the vertical offset.
struct Case {
    const char* name;
    MacPinnedHeaders::Tops tops;
    double height;
    std::optional<Placement> expected;
};

TEST(MacPinnedSectionHeaderTest, PlacementFollowsTheHeadersThatReachedTheTop)
{
    // The offset is the next header's top minus the height, but never above 0. With the next top
    // at 10 and height 24 it is 10 - 24 = -14; at 200 the header stays at 0. With height 0 and the
    // next top at 1 the result would be 1, so it is held at 0.
    const Case cases[] = {
        {"at the start nothing is pinned", {{"action", 10}, {"other", 200}, {"resolved", 400}}, 24, std::nullopt},
        {"nothing measured", {}, 24, std::nullopt},
        {"first header exactly at the top, next far", {{"action", 0}, {"other", 200}}, 24, Placement{ListSection::action, 2, 0}},
        {"next header pushes the pinned one up", {{"action", -100}, {"other", 10}}, 24, Placement{ListSection::action, 2, -14}},
        {"next header reached the top: it takes over", {{"action", -124}, {"other", 0}}, 24, Placement{ListSection::other, 5, 0}},
        {"last group pinned: no push", {{"action", -500}, {"other", -300}, {"resolved", -5}}, 24,
            Placement{ListSection::resolved, 1, 0}},
        {"unmeasured next group pushes nothing", {{"action", -50}}, 24, Placement{ListSection::action, 2, 0}},
        {"height 0 never pushes", {{"action", -50}, {"other", 1}}, 0, Placement{ListSection::action, 2, 0}},
        {"same top: the later group wins", {{"action", -10}, {"other", -10}, {"resolved", 300}}, 24,
            Placement{ListSection::other, 5, 0}},
    };
    for (const Case& test : cases) {
        MacPinnedHeaders headers;
        headers.setTops(test.tops);
        headers.setHeight(test.height);
        EXPECT_EQ(MacPinnedSectionHeader::placement(threeGroups, headers), test.expected) << test.name;
    }
    MacPinnedHeaders headers;
    // Measured tops without any groups pin nothing.
    headers.setTops({{"action", -10}});
    EXPECT_EQ(MacPinnedSectionHeader::placement({}, headers), std::nullopt);
    // An entry for a group no longer shown is ignored.
    headers.setTops({{"action", -10}, {"resolved", 5}});
    EXPECT_EQ(MacPinnedSectionHeader::placement({group(ListSection::other, 1), group(ListSection::resolved, 3)}, headers),
        std::nullopt);
}

TEST(MacPinnedHeadersTest, EqualValuesAreStoredSilentlyButInPlaceEditsAlwaysTell)
{
    MacPinnedHeaders headers;
    int tops = 0;
    int heights = 0;
    QObject::connect(&headers, &MacPinnedHeaders::topsChanged, [&] { ++tops; });
    QObject::connect(&headers, &MacPinnedHeaders::heightChanged, [&] { ++heights; });
    headers.setTops({{"action", 3}});
    headers.setTops({{"action", 3}});
    EXPECT_EQ(tops, 1);
    // setTops compares with the stored value and stays silent when equal, whereas setTop signals
    // even though 3 is already there. That takes the count from 1 to 2.
    headers.setTop(QStringLiteral("action"), 3);
    EXPECT_EQ(tops, 2);
    headers.setHeight(24);
    headers.setHeight(24);
    EXPECT_EQ(heights, 1);
}

TEST(MacPinnedSectionHeaderTest, ViewShowsThePinnedGroupWithItsCurrentCountAndOffset)
{
    MacPinnedHeaders headers;
    MacPinnedSectionHeader view(threeGroups, headers);
    view.resize(300, view.sizeHint().height());
    view.show();
    EXPECT_FALSE(view.header()->isVisible());
    // The header floats over the list, so clicks have to pass through it to what lies underneath.
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));

    // Using the view's own height as the measured one makes the push predictable: the next header
    // at 10 moves the pinned one to 10 minus that height.
    headers.setHeight(view.sizeHint().height());
    headers.setTops({{"action", -40}, {"other", 10}});
    ASSERT_TRUE(view.header()->isVisible());
    EXPECT_EQ(view.header()->shownTitle(), "ACTION OWED");
    EXPECT_EQ(view.header()->countText(), "2");
    EXPECT_EQ(view.header()->y(), 10 - view.sizeHint().height());

    // At -1 the second header has passed the top. It takes over at offset 0, with no further group
    // measured to push it.
    headers.setTop(QStringLiteral("other"), -1);
    EXPECT_EQ(view.header()->shownTitle(), "UNCLEAR / OTHER");
    EXPECT_EQ(view.header()->y(), 0);
    // New groups alone must refresh the count from 5 to 6, without a change to the measured tops.
    view.setGroups({group(ListSection::action, 2), group(ListSection::other, 6)});
    EXPECT_EQ(view.header()->countText(), "6");
    EXPECT_EQ(MacPinnedSectionHeader::title(ListSection::resolved), "Resolved");
}

} // namespace
} // namespace keldra
