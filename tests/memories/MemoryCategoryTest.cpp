/*
 * Checks which categories are offered for a list of memory items and a selection, which of those
 * enter the menu, and how they count and filter the items. Categories serve as keys of the counts,
 * so equality and hashing are tested as well. The last test covers the list of types offered for
 * capture and the reading of a capture type string.
 */
#include "memories/MemoryCategory.h"

#include "api/models/MemoryItem.h"
#include "app/MemoryTypeContextPack.h"
#include "memories/MemoryItemsOfTypes.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::itemsOfTypes;

// Comparing ids in a vector makes the order and any repeated category part of the check.
std::vector<QString> categoryIds(const std::vector<MemoryCategory>& categories)
{
    std::vector<QString> ids;
    for (const MemoryCategory& category : categories)
        ids.push_back(category.id());
    return ids;
}

TEST(MemoryCategoryTest, OffersAllThenPresentAndSelectedTypesInMenuOrder)
{
    struct Case {
        const char* name;
        std::vector<MemoryItem> items;
        MemoryCategory selected;
        std::vector<QString> offered;
    };
    // Items add their types once each, and the selected type is added even when no item has it.
    // Interview, standup, meeting, standup gives all, meeting, standup, interview: the second
    // standup adds nothing and the catalogue sets the order.
    const Case cases[] = {
        {"nothing", {}, MemoryCategory::all(), {"all"}},
        {"nothing, a type selected", {}, MemoryCategory::ofType(MemoryType::standup), {"all", "standup"}},
        {"catalogue order whatever the items' order",
            itemsOfTypes({MemoryType::interview, MemoryType::standup, MemoryType::meeting, MemoryType::standup}),
            MemoryCategory::all(), {"all", "meeting", "standup", "interview"}},
        {"text notes first, the selection joins",
            itemsOfTypes({MemoryType::ideaBrainstorm, MemoryType::textNote}), MemoryCategory::ofType(MemoryType::oneOnOne),
            {"all", "textNote", "oneOnOne", "ideaBrainstorm"}},
    };
    for (const Case& menu : cases) {
        SCOPED_TRACE(menu.name);
        EXPECT_EQ(categoryIds(MemoryCategory::available(menu.items, menu.selected)), menu.offered);
    }
}

// The menu lists only types with a context pack: a text note counts under "All" and, while it is
// the selection, shows in the label, but is never an entry.
TEST(MemoryCategoryTest, MenuCategoriesLeaveOutTypesWithoutAPack)
{
    struct Case {
        const char* name;
        std::vector<MemoryItem> items;
        MemoryCategory selected;
        std::vector<QString> entries;
    };
    // Being selected does not get a type past the pack rule. With a text note and a one-on-one
    // present and the text note selected, the entries are all and oneOnOne.
    const Case cases[] = {
        {"nothing", {}, MemoryCategory::all(), {"all"}},
        {"nothing, a type with a pack selected", {}, MemoryCategory::ofType(MemoryType::standup), {"all", "standup"}},
        {"text notes among the items",
            itemsOfTypes({MemoryType::textNote, MemoryType::interview, MemoryType::meeting}), MemoryCategory::all(),
            {"all", "meeting", "interview"}},
        {"text notes selected", itemsOfTypes({MemoryType::textNote, MemoryType::oneOnOne}),
            MemoryCategory::ofType(MemoryType::textNote), {"all", "oneOnOne"}},
    };
    for (const Case& menu : cases) {
        SCOPED_TRACE(menu.name);
        EXPECT_EQ(categoryIds(MemoryCategory::menuCategories(menu.items, menu.selected)), menu.entries);
    }
}

TEST(MemoryCategoryTest, CountsAndFilters)
{
    const auto items = itemsOfTypes({MemoryType::meeting, MemoryType::textNote, MemoryType::meeting});
    const auto counts = MemoryCategory::counts(items);
    // Three items of two types make three entries: all with 3, meeting with 2 and text note with
    // 1.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts.at(MemoryCategory::all()), 3);
    EXPECT_EQ(counts.at(MemoryCategory::ofType(MemoryType::meeting)), 2);
    EXPECT_EQ(counts.at(MemoryCategory::ofType(MemoryType::textNote)), 1);
    // A type without items has no entry at all, whereas "all" is present with 0 even for an empty
    // list. Use contains before at for a type.
    EXPECT_FALSE(counts.contains(MemoryCategory::ofType(MemoryType::standup)));
    EXPECT_EQ(MemoryCategory::counts({}).at(MemoryCategory::all()), 0);

    const auto meetings = MemoryCategory::ofType(MemoryType::meeting).filter(items);
    ASSERT_EQ(meetings.size(), 2u);
    // The items' ids here are their positions, so "0" and "2" show that the filter skips the text
    // note between them and keeps the order.
    EXPECT_EQ(meetings[0].id, "0");
    EXPECT_EQ(meetings[1].id, "2");
    EXPECT_EQ(MemoryCategory::all().filter(items).size(), 3u);
}

TEST(MemoryCategoryTest, EqualityAndHashFollowTheType)
{
    // Equal categories must hash alike for the counts to find them. Unequal ones are compared with
    // == only, since hashes may collide.
    const std::hash<MemoryCategory> hash;
    EXPECT_EQ(MemoryCategory::ofType(MemoryType::meeting), MemoryCategory::ofType(MemoryType::meeting));
    EXPECT_EQ(hash(MemoryCategory::ofType(MemoryType::meeting)), hash(MemoryCategory::ofType(MemoryType::meeting)));
    EXPECT_NE(MemoryCategory::all(), MemoryCategory::ofType(MemoryType::textNote));
    EXPECT_NE(MemoryCategory::ofType(MemoryType::meeting), MemoryCategory::ofType(MemoryType::standup));
}

TEST(MemoryCategoryTest, CaptureTypesAreTheOfferedRecordingPacks)
{
    // The order is part of the expectation. Text note and interview are left out of this list, yet
    // a capture type string can still resolve to either.
    EXPECT_EQ(memory_type::captureContextPacks(),
              (std::vector<MemoryType>{MemoryType::meeting, MemoryType::oneOnOne, MemoryType::standup,
                                       MemoryType::userInterview, MemoryType::jobInterview}));
    struct Case {
        std::optional<QString> captureType;
        MemoryType type;
    };
    // Matching ignores case, as "Meeting-Notes" shows. An unknown string and an absent one both
    // fall back to meeting, so the lookup has no failure result.
    const Case cases[] = {
        {QStringLiteral("standup"), MemoryType::standup},
        {QStringLiteral("text-note"), MemoryType::textNote},
        {QStringLiteral("interview-notes"), MemoryType::interview},
        {QStringLiteral("Meeting-Notes"), MemoryType::meeting},
        {QStringLiteral("webinar"), MemoryType::meeting},
        {std::nullopt, MemoryType::meeting},
    };
    for (const Case& row : cases)
        EXPECT_EQ(memory_type::fromCaptureType(row.captureType), row.type) << row.captureType.value_or("none").toStdString();
}

} // namespace
} // namespace keldra
