/*
 * Drives the settings overlay through a real AppState and host widget and checks what the user and
 * assistive technology would meet. The tests change Navigation (account availability, open
 * section, collapsed sidebar) or send input to the overlay, then read back the rail, the pane, the
 * geometry and Navigation itself. An empty settingsSection() in Navigation means that settings are
 * closed. Appearance and motion overrides live in shared objects outside the fixture, so a test
 * that sets one also resets it.
 */
#include "app/AppState.h"
#include "app/Navigation.h"
#include "settings/views/MacSettingsOverlay.h"
#include "ui/MacSettingsPage.h"
#include "settings/views/MacSettingsRail.h"
#include "settings/views/MacSettingsSectionRow.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>

namespace keldra {
namespace {

using SettingsSection = MacSettingsSection;

// A host window with the overlay over it, as the sign-in screen or the main window lays it.
class MacSettingsOverlayTest : public ::testing::Test {
protected:
    // Sets up Navigation before the overlay is constructed, so its first rail and page come from
    // the wanted state. The host owns the overlay as its parent. A second call in one test needs
    // `delete overlay` first, or the earlier overlay would stay on the host beside the new one.
    void open(bool accountSettings, SettingsSection section, bool besideSidebar = false, QSize size = QSize(1100, 800))
    {
        appState.navigation().setAccountSettingsAvailable(accountSettings);
        appState.navigation().setSettingsSection(section);
        host.resize(size);
        overlay = new MacSettingsOverlay(appState.navigation(), besideSidebar, pageFactory(), &host);
        overlay->show();
        host.show();
    }

    // Profile gets a page of its own; every other section falls back to the empty frame.
    MacSettingsView::PageFactory pageFactory()
    {
        return [this](SettingsSection section) -> QWidget* {
            // Counted before the section is looked at, so requests answered with nullptr are
            // counted too.
            ++built[section];
            if (section != SettingsSection::profile)
                return nullptr;
            return new MacSettingsPage(QStringLiteral("Profile"), new QLabel(QStringLiteral("profile content")));
        };
    }

    MacSettingsView& panel() const { return *overlay->panel(); }

    // Reads the rail's direct children in child order: labels give their text, rows their
    // accessible name with " *" added when selected. Other widgets are skipped. It also checks
    // each row's role and selected state, so a test that calls it covers those as well.
    std::vector<QString> railTexts() const
    {
        std::vector<QString> texts;
        for (const QWidget* child : panel().rail()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (const auto* label = qobject_cast<const QLabel*>(child))
                texts.push_back(label->text());
            else if (auto* row = qobject_cast<MacSettingsSectionRow*>(const_cast<QWidget*>(child))) {
                // As assistive technology reads the row: its title, and whether it is selected.
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
                EXPECT_EQ(read->role(), QAccessible::Button);
                EXPECT_EQ(read->state().selected, row->isSelected());
                texts.push_back(read->text(QAccessible::Name) + (read->state().selected ? QStringLiteral(" *") : QString()));
            }
        }
        return texts;
    }

    bool keyHandled(Qt::Key key) const
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // A new QKeyEvent starts out accepted. Without this call, a key nobody handles could still
        // be reported as handled.
        event.ignore();
        // QApplication offers an unaccepted key press to the parent widgets in turn, so the result
        // covers the rail and what encloses it.
        QCoreApplication::sendEvent(panel().rail(), &event);
        return event.isAccepted();
    }

    void clickOverlay(QPoint at) const
    {
        // The press goes straight to the overlay without hit testing, even when the point lies
        // over the panel. The overlay therefore has to decide from the position alone.
        QMouseEvent press(QEvent::MouseButtonPress, at, overlay->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &press);
    }

    // Declared before the host so that it is destroyed after it. The host deletes the overlay,
    // which was constructed with a reference to this object's navigation.
    AppState appState;
    QWidget host;
    MacSettingsOverlay* overlay = nullptr;
    std::map<SettingsSection, int> built;
};

TEST_F(MacSettingsOverlayTest, TheRailListsTheVisibleSectionsByScope)
{
    open(false, SettingsSection::about);
    EXPECT_EQ(railTexts(), (std::vector<QString>{"Settings", "THIS COMPUTER", "Updates", "About *"}));
    EXPECT_EQ(panel().pane()->objectName(), "settings.pane.about");

    // The overlay is already open here, so the rail has to rebuild itself on the change while
    // About stays selected.
    appState.navigation().setAccountSettingsAvailable(true);
    const std::vector<QString> all{"Settings", "ACCOUNT", "Profile", "Shortcuts", "Display", "Models", "Email",
                                   "Calendars", "AI assistants", "Activity", "Setup", "Experimental", "THIS COMPUTER",
                                   "Updates", "About *"};
    EXPECT_EQ(railTexts(), all);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&panel());
    EXPECT_EQ(read->text(QAccessible::Name), "Settings");
    EXPECT_TRUE(read->state().modal);
    EXPECT_GT(read->childCount(), 0);
    // The rail's direct labels are its title and the scope names. They must be announced as
    // headings, so that a screen reader can tell them from the rows, which are buttons.
    for (QLabel* label : panel().rail()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(label);
        EXPECT_EQ(heading->role(), QAccessible::Heading) << label->text().toStdString();
        EXPECT_EQ(heading->text(QAccessible::Name), label->text());
    }

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        test::saveScreenshot(host, dark ? QStringLiteral("settings-overlay-dark") : QStringLiteral("settings-overlay-light"));
    }
    // Hands the choice back, so that later tests in this process don't inherit the dark override.
    Appearance::shared().setOverride(std::nullopt);
}

// Profile needs an account, so the panel falls back to Updates, the first row left. Navigation
// keeps Profile as the stored choice, and no Profile page is requested from the factory.
TEST_F(MacSettingsOverlayTest, AnInvisibleOpenSectionShowsTheFirstVisibleOneWithoutStoringIt)
{
    open(false, SettingsSection::about);
    appState.navigation().setSettingsSection(SettingsSection::profile);
    EXPECT_EQ(panel().selectedSection(), SettingsSection::updates);
    EXPECT_EQ(railTexts(), (std::vector<QString>{"Settings", "THIS COMPUTER", "Updates *", "About"}));
    EXPECT_EQ(appState.navigation().settingsSection(), SettingsSection::profile);
    // operator[] creates a missing entry as 0, so this also holds if the factory was never asked
    // for Profile.
    EXPECT_EQ(built[SettingsSection::profile], 0);
}

TEST_F(MacSettingsOverlayTest, ArrowKeysWalkTheRailWithoutWrapping)
{
    struct Step {
        Qt::Key key;
        bool handled;
        // The open section once the key has been dealt with, or empty when settings have closed.
        std::optional<SettingsSection> after;
    };
    open(false, SettingsSection::updates);
    // The steps build on one another. Without account settings the rail holds Updates and About,
    // so Up on the first row and the second Down on the last are handled but move nothing. Left is
    // not handled. Escape closes settings and so has to come last.
    const Step steps[] = {
        {Qt::Key_Up, true, SettingsSection::updates},
        {Qt::Key_Down, true, SettingsSection::about},
        {Qt::Key_Down, true, SettingsSection::about},
        {Qt::Key_Left, false, SettingsSection::about},
        {Qt::Key_Escape, true, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(keyHandled(step.key), step.handled);
        EXPECT_EQ(appState.navigation().settingsSection(), step.after);
    }
}

TEST_F(MacSettingsOverlayTest, EachSectionGetsAFreshPage)
{
    open(true, SettingsSection::profile);
    QWidget* first = panel().pane();
    auto* page = qobject_cast<MacSettingsPage*>(first);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->content());

    // Display gets nullptr from the factory, so the pane is a page with the section's title and no
    // content.
    panel().findChild<MacSettingsSectionRow*>("settings.section.display")->click();
    EXPECT_EQ(appState.navigation().settingsSection(), SettingsSection::display);
    EXPECT_EQ(appState.navigation().lastSettingsSection(), SettingsSection::display);
    page = qobject_cast<MacSettingsPage*>(panel().pane());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Display");
    EXPECT_EQ(page->content(), nullptr);

    panel().findChild<MacSettingsSectionRow*>("settings.section.profile")->click();
    // Coming back to Profile builds a second page instead of reusing the first. The counts are
    // therefore 2 for Profile and 1 for Display.
    EXPECT_EQ(built[SettingsSection::profile], 2);
    EXPECT_EQ(built[SettingsSection::display], 1);
}

TEST_F(MacSettingsOverlayTest, OnlyTheDimmedAreaAndTheCloseButtonClose)
{
    open(false, SettingsSection::updates);
    const QRect frame = panel().geometry();
    clickOverlay(frame.center());
    EXPECT_EQ(appState.navigation().settingsSection(), SettingsSection::updates);
    // The strip at the top moves the window; it is no part of the dimmed area.
    clickOverlay(QPoint(frame.center().x(), MacSettingsOverlay::dragStripHeight / 2));
    EXPECT_EQ(appState.navigation().settingsSection(), SettingsSection::updates);
    // Halfway between the overlay's left edge and the panel. With the panel at x 170 this is x 85,
    // level with the panel's centre.
    clickOverlay(QPoint(frame.left() / 2, frame.center().y()));
    EXPECT_EQ(appState.navigation().settingsSection(), std::nullopt);

    // Opens settings again on the same overlay, so that the close button has something to close.
    appState.navigation().setSettingsSection(SettingsSection::about);
    auto* close = panel().findChild<QAbstractButton*>("settings.closeButton");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), "Close Settings");
    close->click();
    EXPECT_EQ(appState.navigation().settingsSection(), std::nullopt);
}

// One window size with the rectangles expected from it. `overlay` is in the host's coordinates and
// `panel` in the overlay's, so beside the sidebar the panel's x does not include the 80 pixels
// left free.
struct GeometryCase {
    const char* name;
    QSize host;
    bool besideSidebar;
    QRect overlay;
    QRect panel;
};

TEST_F(MacSettingsOverlayTest, ThePanelIsCentredAndKeepsItsLimits)
{
    // The panel is at most 760 by 600 and is centred below a 44-pixel band. In the roomy window x
    // is (1100 - 760) / 2 = 170 and y is 44 + (756 - 600) / 2 = 122. The small window leaves a
    // margin of 12, which gives 500 - 24 = 476 wide and 400 - 44 - 24 = 332 high.
    const GeometryCase cases[] = {
        {"roomy window", {1100, 800}, false, {0, 0, 1100, 800}, {170, 122, 760, 600}},
        {"small window", {500, 400}, false, {0, 0, 500, 400}, {12, 56, 476, 332}},
        {"beside the sidebar", {1100, 800}, true, {80, 0, 1020, 800}, {130, 122, 760, 600}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's overlay from the shared host. In the first pass the pointer
        // is null and this does nothing.
        delete overlay;
        open(false, SettingsSection::updates, c.besideSidebar, c.host);
        EXPECT_EQ(overlay->geometry(), c.overlay);
        EXPECT_EQ(panel().geometry(), c.panel);
    }
    // The last case's overlay is still open beside the sidebar, so it must follow the host and
    // keep its inset: 1200 - 80 = 1120.
    host.resize(1200, 900);
    EXPECT_EQ(overlay->geometry(), QRect(80, 0, 1120, 900));
}

// In the main window the overlay leaves the expanded sidebar uncovered; collapsing or expanding it
// eases the overlay's leading edge over, and with less motion moves it at once.
TEST_F(MacSettingsOverlayTest, TheOverlayFollowsTheSidebarsCollapse)
{
    open(false, SettingsSection::updates, true);
    ASSERT_EQ(overlay->geometry().left(), 80);

    // False asks for full motion whatever the system prefers, so the animation checked next does
    // run.
    MotionPreference::shared().setOverride(false);
    appState.navigation().setSidebarCollapsed(true);
    EXPECT_TRUE(motion::running(overlay, "inset"));
    // The inset already reports its target of 0 while the geometry is still on its way there.
    EXPECT_EQ(overlay->leadingInset(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return overlay->geometry() == QRect(0, 0, 1100, 800); }));
    EXPECT_EQ(panel().geometry(), QRect(170, 122, 760, 600));

    MotionPreference::shared().setOverride(true);
    appState.navigation().setSidebarCollapsed(false);
    // Checked without waiting: with reduced motion the geometry must be final when the setter
    // returns.
    EXPECT_EQ(overlay->geometry(), QRect(80, 0, 1020, 800));
    MotionPreference::shared().setOverride(std::nullopt);

    // Off the main window there is no sidebar to leave room for.
    delete overlay;
    open(false, SettingsSection::updates, false);
    appState.navigation().setSidebarCollapsed(true);
    appState.navigation().setSidebarCollapsed(false);
    EXPECT_EQ(overlay->geometry().left(), 0);
}

} // namespace
} // namespace keldra
