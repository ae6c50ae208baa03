/*
 * Checks that the menu bar item is visible by default and that only a stored Boolean can hide it.
 * The string "false" does not count.
 */
#include "core/Defaults.h"
#include "settings/MenuBarVisibility.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MenuBarVisibilityTest, ShownUnlessAStoredBooleanSaysOtherwise)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath("defaults.json"));
    const QString key = MenuBarVisibility::defaultsKey;
    EXPECT_TRUE(MenuBarVisibility(defaults).isVisible());

    defaults.setString(key, "false");
    EXPECT_TRUE(MenuBarVisibility(defaults).isVisible());

    defaults.setBool(key, false);
    MenuBarVisibility hidden(defaults);
    EXPECT_FALSE(hidden.isVisible());

    int changes = 0;
    QObject::connect(&hidden, &MenuBarVisibility::isVisibleChanged, [&] { ++changes; });
    // Already hidden, so this emits nothing. The next call is the one change counted, and it is
    // also stored.
    hidden.setVisible(false);
    hidden.setVisible(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(defaults.optionalBool(key), true);
}

} // namespace
} // namespace keldra
