#include "memories/views/MacMemoryCategoryMenu.h"

#include "memories/MemoryItemsOfTypes.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::itemsOfTypes;

QStringList entryNames(MacMemoryCategoryMenu& menu)
{
    QMenu entries;
    menu.buildMenu(entries);
    QStringList names;
    for (QAction* action : entries.actions())
        names << action->objectName();
    return names;
}

// A selected text note shows in the label with its count, and nowhere in the menu; picking
// another entry moves the selection there.
TEST(MacMemoryCategoryMenuTest, ASelectedTypeWithoutAPackShowsOnlyInTheLabel)
{
    MemoryCategory selected = MemoryCategory::ofType(MemoryType::textNote);
    MacMemoryCategoryMenu menu(Binding<MemoryCategory>::to(selected),
                               itemsOfTypes({MemoryType::textNote, MemoryType::meeting, MemoryType::textNote}));
    EXPECT_EQ(menu.labelText(), QStringLiteral("Text notes \u00B7 2"));
    EXPECT_EQ(MacMemoryCategoryMenu::symbol(selected), QStringLiteral("note.text"));
    EXPECT_EQ(entryNames(menu), (QStringList{"all", "meeting"}));

    QMenu entries;
    menu.buildMenu(entries);
    entries.actions().back()->trigger();
    EXPECT_EQ(selected, MemoryCategory::ofType(MemoryType::meeting));
    EXPECT_EQ(menu.labelText(), QStringLiteral("Meetings \u00B7 1"));
}

} // namespace
} // namespace keldra
