// The tasks checklist: grouping by the sections' leading numbers, overrides over the file's
// states, and a tick sending the opposite of what is shown.

#include "packets/views/PacketTasksView.h"
#include "support/RunTask.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A null `id` becomes an empty optional rather than an empty string, so a task without an id can
// be told apart from one whose id is blank.
PacketTaskItem task(const char* id, const char* title, bool done, std::optional<qint64> group)
{
    return PacketTaskItem{id ? std::optional<QString>(QString::fromLatin1(id)) : std::nullopt, title, done, group};
}

// Only the title varies between sections, so a difference in grouping can come from nothing else.
PacketSection section(const char* title)
{
    return PacketSection{QStringLiteral("k"), QString::fromLatin1(title), QString(), QStringLiteral("h"), false};
}

PacketFileStructure tasksFile()
{
    PacketFileStructure structure;
    structure.path = QStringLiteral("tasks.md");
    // One title for each case: a number with a dot, a number that isn't leading, a leading number
    // without the dot, and a second section with the same number.
    structure.sections = {section("3. Wire the parser"), section("Phase 3"), section("3 Wire it"), section("3. Again")};
    // Group 3 matches two of the sections, the second task has neither id nor group, and group 7
    // matches no section.
    structure.tasks = std::vector{task("T-4", "Write tests", false, 3), task(nullptr, "Loose end", true, std::nullopt),
                                  task("T-9", "Nowhere", false, 7)};
    return structure;
}

std::vector<QString> titles(const std::vector<PacketTaskItem>& tasks)
{
    std::vector<QString> result;
    for (const PacketTaskItem& item : tasks)
        result.push_back(item.title);
    return result;
}

TEST(PacketTasksViewTest, TasksGroupUnderTheSectionsWhoseTitleStartsWithTheirNumber)
{
    const PacketFileStructure structure = tasksFile();
    // Ungrouped means having no group at all: T-9 names group 7, so it is left out here although
    // no section takes it either.
    EXPECT_EQ(titles(PacketTasksView::ungroupedTasks(structure)), std::vector<QString>{"Loose end"});
    // One row per section, in order. T-4 is expected under both "3." titles, so a shared number
    // repeats the task instead of giving it to the first match.
    const std::vector<std::vector<QString>> expected{{"Write tests"}, {}, {}, {"Write tests"}};
    for (std::size_t i = 0; i < structure.sections.size(); ++i)
        EXPECT_EQ(titles(PacketTasksView::sectionTasks(structure, structure.sections[i])), expected[i])
            << structure.sections[i].title.toStdString();
}

TEST(PacketTasksViewTest, BoxesNeedActionsAndAnIdAndOverridesWin)
{
    PacketTasksView readOnly(tasksFile(), std::nullopt);
    for (QPushButton* box : readOnly.findChildren<QPushButton*>())
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();

    std::vector<std::pair<QString, bool>> sent;
    PacketEditingActions actions;
    // The file says T-4 is not done and the override says it is, so the checks below show which of
    // the two the view goes by.
    actions.taskOverrides = {{QStringLiteral("T-4"), true}};
    // Returning a string reports a failure, and that text becomes the view's notice. `sent` is
    // captured by reference and is declared before the view, so it outlives it.
    actions.setTask = [&sent](QString id, bool done) -> QCoro::Task<std::optional<QString>> {
        sent.emplace_back(id, done);
        co_return QStringLiteral("Couldn't update task %1. Try again.").arg(id);
    };
    PacketTasksView view(tasksFile(), actions);
    auto* written = view.findChild<QPushButton*>(QStringLiteral("packet-task-T-4"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->isEnabled());
    // The name tells what a click will do, not the current state: shown as done through the
    // override, the box offers "not done".
    EXPECT_EQ(written->accessibleName(), "Mark Write tests not done");
    // Actions are present here, so the missing id alone disables this box. Its object name falls
    // back to the title.
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("packet-task-Loose end"))->isEnabled());
    written->click();
    // The notice follows from setTask's result, so once it is there `sent` has been filled too.
    ASSERT_TRUE(test::waitUntil([&] { return view.notice().has_value(); }));
    // The override shows true, so the click sends false. Toggling the file's own false would have
    // sent true.
    EXPECT_EQ(sent, (std::vector<std::pair<QString, bool>>{{"T-4", false}}));
    EXPECT_EQ(view.notice(), std::optional<QString>("Couldn't update task T-4. Try again."));
    const auto texts = view.findChildren<QLabel*>(QStringLiteral("packet-task-text"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == "T-4 Write tests"; }));
}

} // namespace
} // namespace keldra
