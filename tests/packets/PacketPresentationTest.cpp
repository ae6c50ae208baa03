/*
 * Checks the functions that turn a packet into labels, task counts, tabs and hand-off text, with
 * plain values and no widgets. Two builders make the packets and files, and the tests compare
 * whole results, so a changed sentence or order fails. The checklist rules matter twice: they are
 * tested alone, and again where a packet without progress of its own takes it from its tasks file.
 */
#include "packets/PacketPresentation.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Sets only name, state and files; a test that needs progress or a format adds it to the returned
// document.
PacketDocument packet(PacketState state, std::vector<PacketFile> files = {})
{
    PacketDocument document;
    document.packet.name = QStringLiteral("drafts");
    document.packet.state = state;
    document.files = std::move(files);
    return document;
}

PacketFile file(const char* path, const char* content)
{
    return PacketFile{path, content, "h", "me"};
}

TEST(PacketPresentationTest, StateWordsCarryCountsFromOne)
{
    // label takes done before total, while PacketProgress holds total first. A total of 0 drops
    // the numbers, but a done count of 0 does not, as "Packet 0/2" shows.
    EXPECT_EQ(packet_state::label(PacketState::building, 0, 0), "Building");
    EXPECT_EQ(packet_state::label(PacketState::building, 3, 5), "Building 3/5");
    EXPECT_EQ(packet_state::label(PacketState::unknown, 0, 2), "Packet 0/2");
    EXPECT_TRUE(packet_state::isWithAgent(PacketState::handedOff));
    EXPECT_FALSE(packet_state::isWithAgent(PacketState::done));
    EXPECT_TRUE(packet_state::isPulled(PacketState::archived));
    EXPECT_FALSE(packet_state::isPulled(PacketState::handedOff));
}

TEST(PacketPresentationTest, TasksCountOnlyTopLevelChecklistItemsOutsideFences)
{
    struct Case {
        const char* markdown;
        qint64 total;
        qint64 done;
    };
    // The last row covers fences: two backticks or mixed marks open none, so a and b count. The
    // indented four backticks with "js" do open one, and it hides "in" although it is never
    // closed, giving 2 and 1. In the third row any mark makes a task, but of X and y only X is
    // done.
    for (const Case& c : {Case{"- [x] one\n- [ ] two\n```\n- [ ] fenced\n```\n", 2, 1},
                          Case{"  - [ ] two spaces\n1. [ ] numbered\n- [] empty\n-[ ] no space\n", 0, 0},
                          Case{"\t- [X] tab\n * [ ] one space\n+ [y] other mark\n", 3, 1},
                          Case{"~~~\n- [ ] a\n~~~\n- [x] b", 1, 1},
                          Case{"``\n- [ ] a\n`~~\n~`~\n- [x] b\n ````js\n- [ ] in\n", 2, 1}}) {
        EXPECT_EQ(countMarkdownTasks(c.markdown), std::make_pair(c.total, c.done)) << c.markdown;
    }
}

TEST(PacketPresentationTest, HandOffFollowsTheState)
{
    const auto tasksFile = file("tasks.md", "- [x] one\n- [ ] two\n```\n- [ ] fenced\n```");
    PacketDocument handedOff = packet(PacketState::handedOff, {tasksFile});
    // The build of a handed-off packet carries no progress, even with 1 of 4 recorded here.
    handedOff.packet.progress = PacketProgress{4, 1};
    EXPECT_EQ(packet_document::handoff(handedOff),
              (PacketHandoff{PacketHandoff::Build{"Build drafts in your coding agent", std::nullopt}}));
    // This packet has no progress set, so the tasks file is counted: two items outside the fence,
    // one done.
    EXPECT_EQ(packet_document::handoff(packet(PacketState::planned, {tasksFile})),
              (PacketHandoff{PacketHandoff::Build{"Keep building drafts", PacketProgress{2, 1}}}));
    EXPECT_EQ(packet_document::handoff(packet(PacketState::done)), (PacketHandoff{PacketHandoff::Built{"Built drafts", {}}}));
    EXPECT_EQ(packet_document::handoff(packet(PacketState::drafting)), std::nullopt);
    EXPECT_EQ(packet_document::handoff(packet(PacketState::unknown)), std::nullopt);

    // An archive wins over progress, so the 2 of 3 goes unused. Absent commits and an empty list
    // of open tasks add no sentence, but zero files still do.
    EXPECT_EQ(PacketHandoff::builtSummary(PacketArchive{"t", {}, {}, {}, {}}, PacketProgress{3, 2}),
              std::vector<QString>{"0 files changed."});
    // Commits are cut to nine characters.
    EXPECT_EQ(PacketHandoff::builtSummary(PacketArchive{"t", "0123456789ab", "fedcba987654", {"a"}, {"x", "y"}}, std::nullopt),
              (std::vector<QString>{"Built from 012345678 to fedcba987.", "1 file changed.", "2 tasks were left open."}));
    EXPECT_EQ(PacketHandoff::builtSummary(PacketArchive{"t", {}, "fedcba987654", {"a", "b"}, {"x"}}, std::nullopt),
              (std::vector<QString>{"Built up to fedcba987.", "2 files changed.", "1 task was left open."}));
    EXPECT_EQ(PacketHandoff::builtSummary(std::nullopt, PacketProgress{3, 2}), std::vector<QString>{"2 of 3 tasks done."});
}

TEST(PacketPresentationTest, TabsShowPartsWithContent)
{
    const auto tabsOf = [](const PacketDocument& document) {
        std::vector<QString> names;
        for (const PacketTab& tab : packet_document::tabs(document))
            names.push_back(std::holds_alternative<PacketPart>(tab.value) ? packet_part::toRaw(std::get<PacketPart>(tab.value))
                                                                           : QStringLiteral("handoff"));
        return names;
    };
    // An empty requirements.md earns no tab, while the proposal tab needs no file.
    PacketDocument openSpec = packet(PacketState::building, {file("tasks.md", "- [ ] a"), file("requirements.md", "")});
    openSpec.packet.format = QStringLiteral("openspec/1");
    EXPECT_EQ(tabsOf(openSpec), (std::vector<QString>{"proposal", "tasks", "handoff"}));
    EXPECT_EQ(packet_document::tasksIntro(openSpec).left(22), "Imported from the repo");
    // Without the imported format the design tab shows even with no design file.
    openSpec.packet.format.reset();
    EXPECT_EQ(tabsOf(openSpec), (std::vector<QString>{"proposal", "design", "tasks", "handoff"}));
    EXPECT_EQ(tabsOf(packet(PacketState::drafting)), (std::vector<QString>{"proposal", "design"}));
    EXPECT_EQ(packet_part::fileName(PacketPart::requirements), "requirements.md");
    EXPECT_TRUE(packet_part::isWrittenByAgent(PacketPart::tasks));
    EXPECT_FALSE(packet_part::isWrittenByAgent(PacketPart::design));
}

TEST(PacketPresentationTest, GroupNumbersLeadTheTitleAndFitOrAreNone)
{
    struct Case {
        const char* title;
        std::optional<qint64> group;
    };
    // The number must start the title and end at a dot, so "1.2 Parts" gives 1 and "7" gives none.
    // 9223372036854775807 is the largest qint64; one more yields nothing instead of wrapping.
    for (const Case& c : {Case{"12. Tests", 12}, Case{"1.2 Parts", 1}, Case{"10 Tests", std::nullopt},
                          Case{" 3. Spaced", std::nullopt}, Case{"Tests 3.", std::nullopt}, Case{"7", std::nullopt},
                          Case{"9223372036854775807. Max", 9223372036854775807LL},
                          Case{"9223372036854775808. Over", std::nullopt},
                          Case{"99999999999999999999999. Far over", std::nullopt}}) {
        EXPECT_EQ(leadingGroupNumber(c.title), c.group) << c.title;
    }
}

} // namespace
} // namespace keldra
