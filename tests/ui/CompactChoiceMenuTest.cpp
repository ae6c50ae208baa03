/*
 * Checks a choice label and its menu items the way a caller would combine them. Triggering an item
 * changes the caller's `current`, and from that the label is retitled and the menu rebuilt, so the
 * tick comes from the caller's state. Separate tests cover an item with no handler, the label's
 * size hints, and its look in light and dark.
 */
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/CompactChoiceMenuItem.h"
#include "ui/CompactChoiceMenuLabel.h"

#include <QHBoxLayout>
#include <QMenu>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A caller's menu: the label and one item per choice, rebuilt after every choice.
struct AgentMenu {
    QStringList choices{"Codex", "Claude Code", "Q&A"};
    QString current = "Codex";
    int selects = 0;
    // Built from `current`, so it must stay declared after it: members are initialised in
    // declaration order.
    CompactChoiceMenuLabel label{"sparkles", current};
    QMenu menu;

    AgentMenu()
    {
        label.setMenu(&menu);
        rebuild();
    }

    void rebuild()
    {
        menu.clear();
        for (const QString& choice : choices)
            menu.addAction(new CompactChoiceMenuItem(choice, choice == current, [this, choice] {
                ++selects;
                // Set before rebuild(), which compares every choice with it to place the tick. The
                // rebuild comes last because it clears the menu holding the item whose handler is
                // running.
                current = choice;
                label.setTitle(current);
                rebuild();
            }, &menu));
    }

    // Looks the action up anew each time: a trigger replaces the menu's actions, so a pointer kept
    // from before is out of date.
    QAction* item(int index) const { return menu.actions().at(index); }
};

TEST(CompactChoiceMenuTest, OnlyTheCurrentChoiceIsTickedAndPickingItAgainSelectsAgain)
{
    AgentMenu agents;
    EXPECT_TRUE(agents.item(0)->isChecked());
    EXPECT_FALSE(agents.item(1)->isChecked());
    // A single & in an action's text marks a shortcut letter, so it is doubled to be shown.
    EXPECT_EQ(agents.item(2)->text(), "Q&&A");

    agents.item(0)->trigger();
    EXPECT_EQ(agents.selects, 1);
    EXPECT_TRUE(agents.item(0)->isChecked());

    agents.item(1)->trigger();
    EXPECT_EQ(agents.selects, 2);
    EXPECT_EQ(agents.label.title(), "Claude Code");
    EXPECT_FALSE(agents.item(0)->isChecked());
    EXPECT_TRUE(agents.item(1)->isChecked());
}

TEST(CompactChoiceMenuTest, NoTickWhenNothingIsSelected)
{
    CompactChoiceMenuItem item("Codex", false, {});
    // A plain checkable action would tick itself when triggered; this one must not, even with an
    // empty handler.
    item.trigger();
    EXPECT_FALSE(item.isChecked());
}

TEST(CompactChoiceMenuTest, LongTitlesWidenTheLabelWhichKeeps44PointsOfHeight)
{
    CompactChoiceMenuLabel shortLabel("sparkles", "A");
    CompactChoiceMenuLabel longLabel("sparkles", "A rather long coding agent name");
    EXPECT_GT(longLabel.sizeHint().width(), shortLabel.sizeHint().width());
    EXPECT_EQ(shortLabel.sizeHint().height(), 44);
    EXPECT_EQ(longLabel.minimumSizeHint().height(), 44);
}

TEST(CompactChoiceMenuTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new CompactChoiceMenuLabel("sparkles", "Codex"));
        row.resize(row.sizeHint());
        shots.of(dark) = test::takeScreenshot(row, dark ? "compact-choice-dark" : "compact-choice-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
