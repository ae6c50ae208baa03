/*
 * Turns task rows into TaskItem values and pins how their loosely written columns are read:
 * status, priority words, the tags JSON, source ids and the due date. Text that is not understood
 * ends in a neutral value, such as no tags or no date, and not in a failure. The rows are built in
 * memory, so the tests need no database and share no state.
 */
#include "tasks/TaskItem.h"

#include "storage/TaskRecord.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Fills just id, name and status. A test sets the optional columns it is about, and the checks for
// absent values rely on the others starting out empty.
TaskRecord row(const char* status)
{
    TaskRecord record;
    record.id = QStringLiteral("t1");
    record.name = QStringLiteral("Plan the offsite");
    record.status = QString::fromUtf8(status);
    return record;
}

TEST(TaskItemTest, StatusInAnyCaseGivesCompletionOrProgress)
{
    struct Case {
        const char* status;
        bool completed;
        bool progress;
    };
    for (const Case& c : {Case{"DONE", true, false}, Case{"Done", true, false}, Case{"in_progress", false, true},
                          Case{"IN_PROGRESS", false, true}, Case{"todo", false, false}, Case{"", false, false},
                          Case{"finished", false, false}}) {
        const TaskItem item = TaskItem::fromRecord(row(c.status));
        EXPECT_EQ(item.isCompleted, c.completed) << c.status;
        EXPECT_EQ(item.hasProgress, c.progress) << c.status;
    }
}

TEST(TaskItemTest, PrioritiesParseFromTheRowsWords)
{
    struct Case {
        std::optional<QString> text;
        TaskPriority priority;
    };
    // "urgent" folds into high. The text is not trimmed, so " high" with its leading space gives
    // none, just like an absent value.
    for (const Case& c : {Case{"HIGH", TaskPriority::high}, Case{"urgent", TaskPriority::high},
                          Case{"Urgent", TaskPriority::high}, Case{"medium", TaskPriority::medium},
                          Case{"LOW", TaskPriority::low}, Case{" high", TaskPriority::none},
                          Case{"", TaskPriority::none}, Case{"none", TaskPriority::none},
                          Case{std::nullopt, TaskPriority::none}}) {
        EXPECT_EQ(task_priority::parse(c.text), c.priority) << c.text.value_or("<absent>").toStdString();
    }
    EXPECT_EQ(task_priority::serverText(TaskPriority::medium), QStringLiteral("MEDIUM"));
    // No priority has no server text at all, as opposed to a word such as "NONE".
    EXPECT_EQ(task_priority::serverText(TaskPriority::none), std::nullopt);
    EXPECT_EQ(task_priority::color(TaskPriority::high).light(), QColor(0xF4, 0x3F, 0x5E));
    EXPECT_EQ(task_priority::color(TaskPriority::none).dark(), QColor(0x8C, 0x84, 0x7E));
    // Low and none share one colour, so the colour alone cannot tell them apart.
    EXPECT_EQ(task_priority::color(TaskPriority::low), task_priority::color(TaskPriority::none));
    EXPECT_EQ(task_priority::fromRaw("HIGH"), std::nullopt) << "raw values are lower case";
}

TEST(TaskItemTest, TagsDecideTheCategory)
{
    struct Case {
        std::optional<QString> tags;
        std::vector<QString> decoded;
        TaskCategory category;
    };
    for (const Case& c : {Case{R"(["Marketing","Design","finance"])", {"Marketing", "Design", "finance"}, TaskCategory::design},
                          Case{R"(["personal"])", {"personal"}, TaskCategory::personal},
                          Case{"design", {}, TaskCategory::personal},
                          Case{"[1,2]", {}, TaskCategory::personal},
                          Case{R"(["research",3])", {}, TaskCategory::personal},
                          Case{" [ \"Finance\" ,\t\"x\" ]\n", {"Finance", "x"}, TaskCategory::finance},
                          Case{"[]", {}, TaskCategory::personal},
                          Case{R"(["\u0064esign"])", {"design"}, TaskCategory::design},
                          Case{R"(["a\"b","research"])", {"a\"b", "research"}, TaskCategory::research},
                          Case{R"(["a",])", {}, TaskCategory::personal},
                          Case{R"(["a"] x)", {}, TaskCategory::personal},
                          Case{"[\"a\tb\"]", {}, TaskCategory::personal},
                          Case{R"(["a")", {}, TaskCategory::personal},
                          Case{std::nullopt, {}, TaskCategory::personal}}) {
        TaskRecord record = row("todo");
        record.tags = c.tags;
        const TaskItem item = TaskItem::fromRecord(record);
        // Decoded tags keep their order and spelling; case is ignored just for choosing the
        // category.
        EXPECT_EQ(item.tags, c.decoded) << c.tags.value_or("<absent>").toStdString();
        EXPECT_EQ(item.category, c.category) << c.tags.value_or("<absent>").toStdString();
    }
}

TEST(TaskItemTest, SourceMemoryDueDateAndEquality)
{
    TaskRecord record = row("todo");
    record.memoryId = QStringLiteral("m1");
    EXPECT_EQ(TaskItem::fromRecord(record).sourceMemoryId, QStringLiteral("m1"));
    // With both ids set the transcript wins: the source changes from m1 to tr1 although memoryId
    // is still there.
    record.transcriptId = QStringLiteral("tr1");
    EXPECT_EQ(TaskItem::fromRecord(record).sourceMemoryId, QStringLiteral("tr1"));
    EXPECT_EQ(TaskItem::fromRecord(row("todo")).sourceMemoryId, std::nullopt);

    record.dueDate = QStringLiteral("next tuesday");
    EXPECT_EQ(TaskItem::fromRecord(record).dueDate, std::nullopt);
    record.dueDate = QStringLiteral("2025-03-01T09:00:00Z");
    // The expected date comes from the parser itself, so this pins which reading the row gets and
    // not a separately computed instant.
    EXPECT_EQ(TaskItem::fromRecord(record).dueDate, timestamp::parseInternetDateTime(u"2025-03-01T09:00:00Z", false));
    // Both source ids are set by now, yet the title stays absent: converting a row does not supply
    // it.
    EXPECT_EQ(TaskItem::fromRecord(record).sourceMemoryTitle, std::nullopt);

    record.tags = QStringLiteral(R"(["a","b"])");
    EXPECT_EQ(TaskItem::fromRecord(record), TaskItem::fromRecord(record));
    // Equality takes tag order into account, so the same two tags swapped make a different item.
    TaskRecord reordered = record;
    reordered.tags = QStringLiteral(R"(["b","a"])");
    EXPECT_NE(TaskItem::fromRecord(record), TaskItem::fromRecord(reordered));
}

} // namespace
} // namespace keldra
