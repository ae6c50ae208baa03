/*
 * Checks how a saved shortcut becomes a Qt key sequence or menu text, and how the menu bar icon is
 * drawn. A shortcut that has a key sequence travels beside the title, and one without is spelled
 * out in the title. The icon checks sample single pixels of the drawn image, so they depend on its
 * shape and on the scale of 2.
 */
#include "settings/MenuBarShortcut.h"
#include "settings/views/MenuBarIcons.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

constexpr unsigned command = MenuBarShortcut::command;
constexpr unsigned option = MenuBarShortcut::option;

TEST(MenuBarItemTest, KeyEquivalentsOfSavedShortcuts)
{
    struct Case {
        MenuBarShortcut shortcut;
        // Empty when the key has no equivalent that a menu item can carry.
        std::optional<QKeySequence> keys;
    };
    // Command maps to Qt's ControlModifier and control to MetaModifier, in line with the "Ctrl+"
    // and "Super+" labels saved beside them.
    const Case cases[] = {
        {{49, command | option, "Space", "Ctrl+Alt+"}, QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space)},
        {{36, MenuBarShortcut::shift, "Return", "Shift+"}, QKeySequence(Qt::ShiftModifier | Qt::Key_Return)},
        {{126, MenuBarShortcut::control, "↑", "Super+"}, QKeySequence(Qt::MetaModifier | Qt::Key_Up)},
        {{40, command, "K", "Ctrl+"}, QKeySequence(Qt::ControlModifier | Qt::Key_K)},
        // A bit outside the four modifiers is not carried.
        {{40, command | 1u, "K", "Ctrl+"}, QKeySequence(Qt::ControlModifier | Qt::Key_K)},
        {{96, command, "F5", "Ctrl+"}, std::nullopt},
        {{999, command, "", "Ctrl+"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut.keyName.toStdString());
        EXPECT_EQ(keyboardShortcut(c.shortcut), c.keys);
    }
}

// Without a shortcut the title stands alone. F5 has no key sequence here, so its modifier label
// and key name follow the title after three spaces.
TEST(MenuBarItemTest, ALauncherItemShowsItsKeysOrSpellsThemOut)
{
    EXPECT_EQ(launcherItem("Search Keldra…", std::nullopt), (MenuBarLauncherItem{"Search Keldra…", std::nullopt}));
    EXPECT_EQ(launcherItem("Search Keldra…", MenuBarShortcut{49, command | option, "Space", "Ctrl+Alt+"}),
              (MenuBarLauncherItem{"Search Keldra…", QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space)}));
    EXPECT_EQ(launcherItem("Create New…", MenuBarShortcut{96, command | option, "F5", "Ctrl+Alt+"}),
              (MenuBarLauncherItem{"Create New…   Ctrl+Alt+F5", std::nullopt}));
}

// Points of the icon's own space, origin at the bottom left and y upwards.
QColor at(const QImage& icon, qreal x, qreal y)
{
    // Turns a point of the 18-unit space into a pixel at scale 2, with y flipped: (9, 10) reads
    // pixel (18, 16). Fractions are cut off. x must stay below 18 and y above 0, or the pixel
    // falls outside the image.
    return icon.pixelColor(int(x * 2), int((18 - y) * 2));
}

TEST(MenuBarItemTest, TheHeadHasItsFaceCutOutAndTheRecordingDotARing)
{
    const QImage idle = MenuBarIcons::drawMenuBarIcon(false, 2, Qt::black);
    const QImage recording = MenuBarIcons::drawMenuBarIcon(true, 2, Qt::black);
    EXPECT_EQ(idle.size(), QSize(36, 36));
    EXPECT_EQ(at(idle, 9, 10).alpha(), 255) << "the face";
    EXPECT_EQ(at(idle, 6.2, 8.6).alpha(), 0) << "an eye is a hole";
    EXPECT_EQ(at(idle, 9, 4).alpha(), 0) << "the nose is a hole";
    EXPECT_EQ(at(idle, 2.5, 15).alpha(), 255) << "an ear";
    EXPECT_EQ(at(idle, 9, 15).alpha(), 0) << "between the ears";
    EXPECT_EQ(at(idle, 14, 3.5).alpha(), 0) << "no dot";
    EXPECT_EQ(at(recording, 14, 3.5).alpha(), 255) << "the dot";
    EXPECT_EQ(at(recording, 11.5, 6.1).alpha(), 0) << "its clear ring, cut into the face";
    EXPECT_EQ(at(recording, 9, 10).alpha(), 255);
    EXPECT_EQ(MenuBarIcons::description(false), QStringLiteral("Keldra"));
    EXPECT_EQ(MenuBarIcons::description(true), QStringLiteral("Keldra, recording"));
    // Compares addresses, so the function must return a reference to one lasting icon.
    EXPECT_EQ(&MenuBarIcons::menuBarIdleIcon(), &MenuBarIcons::menuBarIdleIcon()) << "made once";
    for (const QIcon* icon : {&MenuBarIcons::menuBarIdleIcon(), &MenuBarIcons::menuBarRecordingIcon()}) {
        EXPECT_TRUE(icon->isMask()) << "drawn in the tray's own ink where the tray recolours";
        EXPECT_EQ(icon->pixmap(QSize(18, 18), 2.0).size(), QSize(36, 36)) << "drawn for both scales";
    }
}

} // namespace
} // namespace keldra
