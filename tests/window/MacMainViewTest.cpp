/*
 * Checks the main window's view as a whole: its columns, the drag of the split, the shortcuts,
 * collapsing, and the settings, import sheet and notice on top. The tests change the model, such
 * as navigation, stored defaults or the import coordinator, and then look at the widgets, or act
 * on a widget and read the model back. Much of this is checked right after the change, with no
 * event loop between; where loading, activation or removal takes longer, the test waits
 * explicitly. Stored defaults that the view reads when built must be set before show().
 */
#include "support/MainWindowFixture.h"

#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "documents/views/MacDocumentDetailView.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "documents/views/MacRichTextEditor.h"
#include "imports/ImportCoordinator.h"
#include "settings/views/MacSettingsOverlay.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"
#include "window/views/ColumnResizeHandle.h"
#include "window/views/MacColumnGutter.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacSidebarView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTextCursor>
#include <QVariantAnimation>

namespace keldra::test {
namespace {

// Both keys have to match the names under which the view stores its values, or the tests would
// read entries that it does not write.
const QString splitWidthKey = QStringLiteral("macSplitWidth");
const QString docChatKey = QStringLiteral("macDocChatOpen");

class MacMainViewTest : public MainWindowFixture {
protected:
    MacMainView& show()
    {
        view = &MainWindowFixture::show<MacMainView>(QSize(1200, 800));
        return *view;
    }

    // Sends the key to the main view as if nothing inside had taken it; answers whether it was handled.
    bool press(int key, Qt::KeyboardModifiers modifiers)
    {
        // The event goes straight to the view, past focus and Qt's shortcut handling. QWidget's
        // own key handler ignores a key press, so an accepted event means that somebody took the
        // key.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }

    // Null until show() has run; press() depends on it too.
    MacMainView* view = nullptr;
};

TEST_F(MacMainViewTest, TheColumnsFillTheRowAndTheViewHasAMinimumSize)
{
    show();
    EXPECT_EQ(view->minimumSize(), QSize(800, 500));
    EXPECT_EQ(view->splitWidth(), 300);
    EXPECT_EQ(view->sidebar()->geometry(), QRect(0, 0, 80, 800));
    // The columns add up without gaps: 80 + 300 + 5 = 385, which leaves 1200 - 385 = 815 for the
    // detail.
    EXPECT_EQ(view->listPane()->geometry(), QRect(80, 0, 300, 800));
    EXPECT_EQ(view->gutter()->geometry(), QRect(380, 0, 5, 800));
    // The handle reaches 4 pixels over the list and covers the 5 pixel gutter, 9 in all, so it is
    // easier to grab than the gutter alone. It ends where the detail begins.
    EXPECT_EQ(view->resizeHandle()->geometry(), QRect(376, 0, 9, 800));
    EXPECT_EQ(view->detailPane()->geometry(), QRect(385, 0, 815, 800));
    EXPECT_EQ(app().account().assetsService(), model->deps()->assetsService().get());
    EXPECT_EQ(app().account().tasksService(), model->deps()->tasksService().get());
}

TEST_F(MacMainViewTest, DraggingTheHandleClampsFromTheStartWidthAndStoresOnlyAtTheEnd)
{
    // The width goes into the defaults before show(), because the view takes its starting width
    // from there.
    model->defaults().setDouble(splitWidthKey, 120);
    show();
    EXPECT_EQ(view->splitWidth(), 120) << "a stored width is taken as it is";
    // 120 + 10 gives 130, which is raised to the minimum of 200. The limit applies once a drag
    // moves, not when a stored width is read.
    view->handleDrag(10);
    EXPECT_EQ(view->splitWidth(), 200);
    view->handleDragEnded();
    EXPECT_EQ(model->defaults().optionalDouble(splitWidthKey), 200);

    view->handleDrag(300);
    EXPECT_TRUE(view->isDragging());
    EXPECT_TRUE(view->gutter()->isHighlighted());
    EXPECT_EQ(view->splitWidth(), 500);
    EXPECT_EQ(model->defaults().optionalDouble(splitWidthKey), 200) << "nothing is written during a drag";
    // Each value is the whole distance since the drag began, not a step. The second drag began at
    // 200, so 250 gives 450; added to the current 500 it would give 750.
    view->handleDrag(250);
    EXPECT_EQ(view->splitWidth(), 450) << "the pointer and the gutter line up again";
    EXPECT_EQ(view->listPane()->width(), 450);
    view->handleDragEnded();
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->gutter()->isHighlighted());
    EXPECT_EQ(model->defaults().optionalDouble(splitWidthKey), 450);
}

TEST_F(MacMainViewTest, APressAndReleaseWithoutMovementStoresTheUnchangedWidth)
{
    show();
    ColumnResizeHandle* handle = view->resizeHandle();
    // The point is in the handle's own coordinates: x 4 there is x 380 in the view, the left edge
    // of the gutter.
    const QPointF at(4, 100);
    QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapTo(view, at), handle->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On release, Qt reports the left button as the cause but no longer among the buttons held
    // down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, handle->mapTo(view, at), handle->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QCoreApplication::sendEvent(handle, &release);
    EXPECT_FALSE(view->isDragging());
    // Nothing was stored before, so the value shows that the end of a press writes the width even
    // without a movement.
    EXPECT_EQ(model->defaults().optionalDouble(splitWidthKey), 300);

    // Hovering highlights the gutter as well, without a drag.
    view->handleHover(true);
    EXPECT_TRUE(view->gutter()->isHighlighted());
    view->handleHover(false);
    EXPECT_FALSE(view->gutter()->isHighlighted());
}

TEST_F(MacMainViewTest, ShortcutsToggleTheSidebarAndTheDocumentChat)
{
    show();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        bool togglesSidebar;
    };
    // Alt is accepted along with Ctrl+Backslash but not with Ctrl+B, and without Ctrl neither key
    // is handled.
    const Case cases[] = {
        {Qt::Key_B, Qt::ControlModifier, true, true},
        {Qt::Key_Backslash, Qt::ControlModifier, true, true},
        {Qt::Key_Backslash, Qt::ControlModifier | Qt::AltModifier, true, true},
        {Qt::Key_Backslash, Qt::NoModifier, false, false},
        {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, false, false},
        {Qt::Key_B, Qt::NoModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString());
        // Read anew for each case, because every toggle leaves its result to the next one.
        const bool before = app().navigation().sidebarCollapsed();
        EXPECT_EQ(press(c.key, c.modifiers), c.handled);
        EXPECT_EQ(app().navigation().sidebarCollapsed(), c.togglesSidebar ? !before : before);
    }

    EXPECT_TRUE(press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(model->defaults().boolValue(docChatKey));
    app().navigation().openSettings();
    EXPECT_TRUE(press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier)) << "consumed while settings are open";
    // The key is accepted while settings are open, but the stored value stays true; a second
    // toggle would have made it false.
    EXPECT_TRUE(model->defaults().boolValue(docChatKey));
    const bool before = app().navigation().sidebarCollapsed();
    EXPECT_TRUE(press(Qt::Key_B, Qt::ControlModifier));
    EXPECT_NE(app().navigation().sidebarCollapsed(), before) << "the sidebar toggles beside the settings too";
}

TEST_F(MacMainViewTest, CollapsingRemovesTheSidebarAndTheListWithTheirState)
{
    show();
    // Memories is visited first, so that there is a second loaded section to bring back. The lists
    // themselves go with the pane; the set of loaded sections in navigation outlives them.
    app().navigation().setSelectedSection(MacSection::memories);
    app().navigation().setSidebarCollapsed(true);
    EXPECT_EQ(view->sidebar(), nullptr);
    EXPECT_EQ(view->listPane(), nullptr);
    EXPECT_EQ(view->resizeHandle(), nullptr);
    EXPECT_EQ(view->detailPane()->geometry(), QRect(0, 0, 1200, 800));

    app().navigation().setSidebarCollapsed(false);
    ASSERT_NE(view->listPane(), nullptr);
    EXPECT_NE(view->listPane()->list(MacSection::memories), nullptr) << "mounted lists come back at once";
    EXPECT_EQ(view->listPane()->x(), 80);
}

TEST_F(MacMainViewTest, CollapsingFadesTheSidebarInPlaceWhileTheListSlidesAway)
{
    show();
    // With the override at false the collapse is animated. At the end it is set to true again, so
    // changes take effect at once.
    MotionPreference::shared().setOverride(false);
    app().navigation().setSidebarCollapsed(true);
    // Only direct children are searched, so that an animation belonging to a nested widget is not
    // taken for the reveal.
    auto* reveal = view->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(reveal, nullptr);
    ASSERT_EQ(reveal->state(), QAbstractAnimation::Running);
    EXPECT_EQ(reveal->duration(), 200);
    EXPECT_EQ(reveal->easingCurve(), Easing::easeInOut());
    reveal->setCurrentTime(100);
    // The curve's value at the midpoint serves as the share still shown, which fits a curve that
    // is at one half there. With 0.5, shown is 385 / 2 rounded to 193.
    const qreal left = Easing::easeInOut().valueForProgress(0.5);
    const int shown = qRound(385 * left);
    EXPECT_EQ(view->sidebar()->geometry(), QRect(0, 0, 80, 800)) << "the sidebar does not move";
    auto* fading = qobject_cast<QGraphicsOpacityEffect*>(view->sidebar()->graphicsEffect());
    ASSERT_NE(fading, nullptr);
    EXPECT_NEAR(fading->opacity(), left, 0.01);
    // List and gutter, 300 + 5 wide, move as one block whose right edge is at the shown width.
    // With 193 the list starts at -112 and the detail at 193.
    EXPECT_EQ(view->listPane()->x(), shown - 305);
    EXPECT_EQ(view->detailPane()->x(), shown);
    // The sidebar has to stay alive until the animation ends, as it is still fading, and is
    // removed at the last moment of the 200 ms.
    reveal->setCurrentTime(200);
    EXPECT_EQ(view->sidebar(), nullptr);
    MotionPreference::shared().setOverride(true);
}

TEST_F(MacMainViewTest, OpenSettingsMakeTheListAndDetailInertButNotTheSidebar)
{
    show();
    app().navigation().openSettings();
    ASSERT_NE(view->settingsOverlay(), nullptr);
    EXPECT_TRUE(view->settingsOverlay()->isVisible());
    EXPECT_FALSE(view->listPane()->isEnabled());
    EXPECT_FALSE(view->detailPane()->isEnabled());
    EXPECT_TRUE(accessibility::isHidden(view->detailPane()));
    // Disabling a widget does not hide it from assistive technology, so the hidden mark is checked
    // separately. For the list column it is checked on the list inside the pane.
    EXPECT_TRUE(accessibility::isHidden(view->listPane()->list(MacSection::home)));
    EXPECT_TRUE(view->sidebar()->isEnabled());
    EXPECT_FALSE(accessibility::isHidden(view->sidebar()));

    // Clearing the settings section is what closes the settings; the overlay is then gone and not
    // merely hidden.
    app().navigation().setSettingsSection(std::nullopt);
    EXPECT_EQ(view->settingsOverlay(), nullptr);
    EXPECT_TRUE(view->listPane()->isEnabled());
    EXPECT_TRUE(view->detailPane()->isEnabled());
    EXPECT_FALSE(accessibility::isHidden(view->detailPane()));
}

// The sheet blocks the window's keys, but the window's quit command still answers Ctrl+Q in it.
TEST_F(MacMainViewTest, TheQuitKeyReachesThroughTheImportSheet)
{
    show();
    QAction quit;
    quit.setObjectName(QStringLiteral("quit-keldra"));
    quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // A window shortcut answers only while its own window is active. The sheet is a window of its
    // own, so the quit key needs help to get through.
    quit.setShortcutContext(Qt::WindowShortcut);
    // This action has the same shortcut context but no object name, and it must stay silent: the
    // sheet passes on the quit command, not every action of the window.
    QAction closeTab;
    closeTab.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeTab.setShortcutContext(Qt::WindowShortcut);
    view->addActions({&quit, &closeTab});
    int quits = 0;
    int closes = 0;
    QObject::connect(&quit, &QAction::triggered, [&] { ++quits; });
    QObject::connect(&closeTab, &QAction::triggered, [&] { ++closes; });

    model->imports().setPresentedIds({QStringLiteral("imp-1")});
    QDialog* sheet = view->importSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet must be the active window before keys are sent, since Qt matches shortcuts against
    // the active window.
    QApplication::setActiveWindow(sheet);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }));
    QTest::keyClick(sheet, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(closes, 0) << "the window's other commands wait for the sheet";
}

TEST_F(MacMainViewTest, TheImportSheetAndNoticeFollowTheCoordinator)
{
    show();
    ImportCoordinator& imports = model->imports();
    imports.setPresentedIds({QStringLiteral("imp-1")});
    imports.setSelectedId(QStringLiteral("imp-1"));
    ASSERT_NE(view->importSheet(), nullptr);
    EXPECT_TRUE(view->importSheet()->isVisible());
    // Closing by the user runs from the view to the coordinator, which loses both the presented
    // imports and the selection.
    view->importSheet()->reject();
    EXPECT_TRUE(imports.presentedIds().isEmpty()) << "the user's closing tells the coordinator";
    EXPECT_EQ(imports.selectedId(), std::nullopt);
    // The sheet is not gone as soon as reject() returns, so the test lets events run until the
    // view reports none.
    EXPECT_TRUE(waitUntil([&] { return view->importSheet() == nullptr; }));

    imports.setPresentedIds({QStringLiteral("imp-2")});
    ASSERT_NE(view->importSheet(), nullptr);
    imports.setSelectedId(QStringLiteral("imp-2"));
    imports.setPresentedIds({});
    EXPECT_EQ(imports.selectedId(), QStringLiteral("imp-2")) << "the coordinator's own emptying is no close";
    // No events run between the emptying and this call, so the view must not count on the old
    // sheet having been cleaned up before it makes the next one.
    imports.present({QStringLiteral("imp-3")}, QStringLiteral("imp-3"));
    ASSERT_NE(view->importSheet(), nullptr) << "an import presented right after the sheet went gets a sheet";
    EXPECT_TRUE(view->importSheet()->isVisible());
    imports.setPresentedIds({});

    imports.setNotice(QStringLiteral("2 files could not be imported"));
    ASSERT_NE(view->noticeAlert(), nullptr);
    EXPECT_EQ(view->noticeAlert()->text(), "2 files could not be imported");
    ASSERT_EQ(view->noticeAlert()->buttons().size(), 1);
    QAbstractButton* ok = view->noticeAlert()->buttons().front();
    EXPECT_EQ(ok->text(), "OK");
    ok->click();
    // Pressing OK clears the notice in the coordinator as well, so alert and model stay in step.
    EXPECT_EQ(imports.notice(), std::nullopt);
}

// A format chosen on the toolbar with a caret is for what is typed next, and a link inserted there
// is selected to be typed over: the click must leave the keyboard in the editor.
TEST_F(MacMainViewTest, AClickOnTheFormattingToolbarLeavesTheKeyboardInTheEditor)
{
    server->seedDemoShapes();
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    show();
    // Qt reports a focus widget only while one of the application's windows is active, and the
    // checks below depend on it.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    app().openTab(MacSection::write, QStringLiteral("asset-demo-brief"), QStringLiteral("Brief"),
                  MacViewHint::default_);
    auto* screen = qobject_cast<MacDocumentDetailView*>(view->detailPane()->content());
    ASSERT_NE(screen, nullptr);
    // The document arrives later than the tab, so editing starts only when its text is there.
    ASSERT_TRUE(waitUntil([&] { return screen->editor() && !screen->editor()->markdownText().isEmpty(); }));
    screen->setEditing(true);
    ASSERT_TRUE(waitUntil([&] { return screen->toolbar()->isVisible() && !screen->editor()->isReadOnly(); }));
    MacRichTextEditor& editor = *screen->editor();
    editor.setFocus();
    // With the caret at the end, everything typed is appended and can be compared as the old text
    // plus the new.
    editor.moveCursor(QTextCursor::End);
    const QString before = editor.markdownText();

    // A failed ASSERT_NE returns from this lambda only, not from the test.
    const auto clickFormat = [&](const char* name) {
        auto* button = screen->toolbar()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), &editor) << name;
    };
    clickFormat("format-bold");
    // The keys go to whatever has the focus, not to the editor by name, so a button that took the
    // focus would also take the letters.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
    EXPECT_EQ(editor.markdownText(), before + QStringLiteral("**xyz**"));
    // The second click turns bold off again, so the link lands after the closing asterisks.
    clickFormat("format-bold");
    clickFormat("format-link");
    // The inserted link has its label selected, so typing replaces the label and leaves the url
    // part as it is.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("site"));
    EXPECT_EQ(editor.markdownText(), before + QStringLiteral("**xyz**[site](url)"));

    // When the editor goes with its tab, the window-wide keys still reach the window.
    app().closeTab(app().activeTab()->id);
    // Closing the tab takes the focused editor away. The key is sent to whichever widget has the
    // focus next and has to reach the main view from there.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    const bool collapsed = app().navigation().sidebarCollapsed();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(app().navigation().sidebarCollapsed(), collapsed);
}

TEST_F(MacMainViewTest, ScreenshotsOfEachSectionWithTwoTabs)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    show();
    app().openTab(MacSection::write, QStringLiteral("asset-demo-email"), QStringLiteral("Follow-up email"),
                  MacViewHint::default_);
    // Three sections in two appearances give six images, named after the section's raw value and
    // light or dark.
    for (const MacSection section : {MacSection::home, MacSection::memories, MacSection::work}) {
        app().showSection(section);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            // Pending layout and repaint work is done first, so that the image shows the new
            // appearance.
            QCoreApplication::processEvents();
            saveScreenshot(*view, QStringLiteral("main-window-%1-%2")
                                      .arg(mac_section::toRaw(section), dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light")));
        }
    }
    Appearance::shared().setOverride(std::nullopt);
    // One tab is opened by this test, yet two are expected: the other is there without an
    // openTab() call here.
    EXPECT_EQ(app().tabs().size(), 2);
}

} // namespace
} // namespace keldra::test
