/*
 * Checks raw-string conversion, equality, hashing and text form of the plain values that say where
 * the user is in the app. The types differ in what counts as the same: a tab compares all its
 * fields, a navigation entry just its section and item, and a screen the fields that identify it,
 * leaving out titles and prompts. Tables of rows drive the larger checks, so a new rule is mostly
 * a new row. The tests share no state and need no running model.
 */
#include "app/MacNavEntry.h"
#include "core/MacSection.h"
#include "app/MacTab.h"
#include "core/MacViewHint.h"
#include "app/Screen.h"

#include <QSet>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MacSectionTest, RawValuesAreExactAndSidebarSectionsFoldIntoHome)
{
    EXPECT_EQ(mac_section::fromRaw("home"), MacSection::home);
    EXPECT_EQ(mac_section::fromRaw("debug"), MacSection::debug);
    // Matching is exact: a capital letter, a trailing space and an empty string each give nullopt,
    // with no trimming and no fallback to home.
    for (const char* raw : {"Home", "home ", "", "settings"})
        EXPECT_EQ(mac_section::fromRaw(raw), std::nullopt) << raw;
    // A round trip over whatever allCases lists, so a section whose toRaw and fromRaw spellings
    // drift apart fails here without needing a row of its own.
    for (MacSection section : mac_section::allCases())
        EXPECT_EQ(mac_section::fromRaw(mac_section::toRaw(section)), section);

    EXPECT_EQ(mac_view_hint::fromRaw("default"), MacViewHint::default_);
    EXPECT_EQ(mac_view_hint::fromRaw("Detail"), std::nullopt);
    EXPECT_EQ(mac_view_hint::toRaw(MacViewHint::plan), "plan");

    // Write, read, tasks, email and person are marked as home; home, memories, work and debug are
    // marked as themselves.
    const std::pair<MacSection, MacSection> sidebar[] = {
        {MacSection::home, MacSection::home},   {MacSection::memories, MacSection::memories},
        {MacSection::work, MacSection::work},   {MacSection::write, MacSection::home},
        {MacSection::read, MacSection::home},   {MacSection::tasks, MacSection::home},
        {MacSection::email, MacSection::home},  {MacSection::person, MacSection::home},
        {MacSection::debug, MacSection::debug},
    };
    for (const auto& [section, marked] : sidebar)
        EXPECT_EQ(mac_section::sidebarSection(section), marked) << mac_section::toRaw(section).toStdString();
}

TEST(MacTabTest, EveryFieldCountsForEqualityAndHash)
{
    const MacTab base{"tab-1", MacSection::write, "doc-1", "Plan", MacViewHint::detail, std::nullopt};
    EXPECT_EQ(base, base);
    EXPECT_TRUE(base.isWorkItem());
    EXPECT_FALSE(MacTab::makeDefault().isWorkItem());

    // Each copy differs from base in one field, so a field left out of the comparison makes its
    // own variant fail. The last one sets an empty initialMessage against base's nullopt: absent
    // and empty are different values.
    std::vector<MacTab> variants(6, base);
    variants[0].id = "tab-2";
    variants[1].section = MacSection::tasks;
    variants[2].itemId = std::nullopt;
    variants[3].title = "Other";
    variants[4].viewHint = MacViewHint::plan;
    variants[5].initialMessage = "";
    for (const MacTab& other : variants)
        EXPECT_NE(base, other);

    // Base goes in twice and must collapse to one element, which needs equal tabs to hash alike.
    QSet<MacTab> set{base, base};
    for (const MacTab& other : variants)
        set.insert(other);
    // One base plus six variants, which differ from it and from each other: 1 + 6 = 7.
    EXPECT_EQ(set.size(), 7);
}

TEST(MacNavEntryTest, OnlySectionAndItemMakeAnEntry)
{
    const MacNavEntry plain(MacSection::read, QString("t1"));
    // Section and item match those of plain; the four further arguments are set here and must not
    // affect equality.
    const MacNavEntry seen(MacSection::read, QString("t1"), QString("Title"), MacSection::home, MacViewHint::detail,
                           QString("tab-9"));
    EXPECT_EQ(plain, seen);
    EXPECT_NE(plain, MacNavEntry(MacSection::read, std::nullopt));
    EXPECT_NE(plain, MacNavEntry(MacSection::tasks, QString("t1")));
    EXPECT_EQ(MacNavEntry(MacSection::home, std::nullopt), MacNavEntry(MacSection::home, std::nullopt));
}

// Fills in just the id and title, the pair the editor rows vary: a changed id makes another
// screen, a changed title does not.
TaskPlanAction action(const QString& id, const QString& title)
{
    TaskPlanAction result;
    result.id = id;
    result.title = title;
    return result;
}

struct ScreenCase {
    const char* name;
    Screen a;
    Screen b;
    bool equal;
};

TEST(ScreenTest, EqualityLooksOnlyAtTheFieldsThatNameTheScreen)
{
    TaskActionPrompt prompt;
    // The editor row puts this prompt on one side and nullopt on the other, so a comparison that
    // looked at the prompt would fail it.
    prompt.rawPromptText = "write it";
    const ScreenCase cases[] = {
        {"task plan ignores title and thread", Screen::taskPlan("t1", "One", true, "th1"),
         Screen::taskPlan("t1", "Two", true), true},
        {"task plan plan flag", Screen::taskPlan("t1", "One", true), Screen::taskPlan("t1", "One", false), false},
        {"chat initial message", Screen::chat("c1", "r1", "hi"), Screen::chat("c1", "r1", "hello"), false},
        {"chat absent against empty", Screen::chat(std::nullopt), Screen::chat(QString()), false},
        {"email query", Screen::emailDetail({"a", "m"}, "g", "q1"), Screen::emailDetail({"a", "m"}, "g", "q2"), false},
        {"email account", Screen::emailDetail({"a", "m"}), Screen::emailDetail({"b", "m"}), false},
        {"editor ignores prompt, header and action title",
         Screen::editor("t1", action("a1", "Draft"), prompt, TaskPlanHeader{"H", "", "", std::nullopt}, "d1"),
         Screen::editor("t1", action("a1", "Other"), std::nullopt, TaskPlanHeader{}, "d1"), true},
        {"editor action id", Screen::editor("t1", action("a1", ""), std::nullopt, {}),
         Screen::editor("t1", action("a2", ""), std::nullopt, {}), false},
        {"editor existing asset", Screen::editor("t1", action("a1", ""), std::nullopt, {}, "d1"),
         Screen::editor("t1", action("a1", ""), std::nullopt, {}), false},
        {"digest listen", Screen::dailyDigest("2024-01-02", true), Screen::dailyDigest("2024-01-02", false), false},
        {"payload-less cases", Screen::trashBin(), Screen::trashBin(), true},
        {"different cases", Screen::home(), Screen::profile(), false},
        {"same text, other case", Screen::threadDetail("x"), Screen::memoryDetail("x"), false},
        {"asset editor conversation", Screen::assetEditor("d", "c1"), Screen::assetEditor("d", "c2"), false},
    };
    for (const ScreenCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.a == test.b, test.equal);
        // Equal screens must hash alike under the same seed, or a hash container could hold both.
        // Unequal screens may collide, so their hashes are not compared.
        if (test.equal) {
            EXPECT_EQ(qHash(test.a, 7), qHash(test.b, 7));
        }
    }
}

TEST(ScreenTest, TextFormNamesTheCaseAndItsFields)
{
    EXPECT_EQ(Screen::workList().description(), "workList");
    // Strings are printed in quotes with inner quotes escaped, and an absent optional prints as a
    // bare nil, so it cannot be mistaken for the text "nil".
    EXPECT_EQ(Screen::taskPlan("t1", "Say \"hi\"", false).description(),
              R"(taskPlan(taskId: "t1", taskTitle: "Say \"hi\"", hasExistingPlan: false, threadId: nil))");
    EXPECT_EQ(Screen::dailyDigest(std::nullopt, true).description(), "dailyDigest(date: nil, listen: true)");
    EXPECT_EQ(Screen::emailDetail({"a", "m"}, "g").description(),
              R"(emailDetail(ref: EmailRef(accountId: "a", messageId: "m"), gmailThreadId: "g", query: nil))");
}

} // namespace
} // namespace keldra
