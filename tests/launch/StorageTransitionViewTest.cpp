/*
 * Drives the storage transition screen through a real DirectLaunch whose runner only records the
 * decision it gets and returns the scripted next outcome, so no run moves files. Tests put the
 * launch in a state with setState, or click a button and wait for the run to end, then read what
 * the view shows. The view must be shown first, because the helpers count only visible widgets.
 * After a state change, pending deferred deletes are delivered before the widgets are read, so
 * that those of the previous state are gone.
 */
#include "launch/views/StorageTransitionView.h"

#include "auth/LocalWork.h"
#include "core/PlatformWords.h"
#include "launch/DirectLaunch.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The screen over a gate whose runs are recorded and answer as the test scripts them.
class StorageTransitionViewTest : public ::testing::Test {
protected:
    // A missing label and a hidden one both give an empty string, so an empty expected text means
    // that nothing is visible under that name.
    QString label(const char* name) const
    {
        const auto* found = view.findChild<QLabel*>(QStringLiteral("storage-transition.") + QLatin1String(name));
        return found && found->isVisible() ? found->text() : QString();
    }

    // Collects accessible names, whereas button() matches the visible text, so a button needs both
    // set to the same title to satisfy these tests. The order is that of findChildren, so the
    // expected lists depend on the order in which the view's buttons are created.
    QStringList buttons() const
    {
        QStringList titles;
        for (const QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                titles.append(button->accessibleName());
        }
        return titles;
    }

    // Gives null when no visible button has this exact text. Callers click the result unchecked,
    // so the state that offers the button must already be on screen.
    QAbstractButton* button(const QString& title) const
    {
        for (QAbstractButton* candidate : view.findChildren<QAbstractButton*>()) {
            if (candidate->isVisible() && candidate->text() == title)
                return candidate;
        }
        return nullptr;
    }

    // Declaration order matters from here on: launch is built from folder and work, its runner
    // uses decisions and next, and view is built from launch. Destruction runs the other way, so
    // the view goes before the launch it shows.
    QTemporaryDir folder;
    LocalWork work;
    std::vector<std::optional<bool>> decisions;
    // Answers every run until a test assigns another outcome, so it must be set before the click
    // that starts the run.
    StorageTransition::Outcome next = StorageTransition::Ready{};
    DirectLaunch launch{folder.path() + QStringLiteral("/Library/"),
                        AppStorageRoots::make(folder.path() + QStringLiteral("/d"), folder.path() + QStringLiteral("/c"),
                                              QStringLiteral("ai.test")),
                        QStringLiteral("ai.test"), work, [this](StorageTransition, std::optional<bool> keepCurrent) {
                            decisions.push_back(keepCurrent);
                            return next;
                        }};
    StorageTransitionView view{launch};
};

TEST_F(StorageTransitionViewTest, EachStateShowsItsTextsAndButtons)
{
    view.resize(720, 640);
    view.show();
    // The payload's meaning depends on the state: conflicts takes the files, whose number appears
    // in the body, and failed takes the message that opens the body. An empty title means that the
    // title is not checked, while an empty body or button list is an expectation.
    struct Case {
        const char* name;
        DirectLaunch::State state;
        QStringList payload;
        QString title;
        QString body;
        QStringList buttons;
    };
    // The needs-access body does not repeat its payload. The expected folder is the one that holds
    // the temporary folder: with the library at /tmp/abc/Library/, that is /tmp. The two conflicts
    // cases cover the singular "1 file" and the plural "2 files".
    const std::vector<Case> cases{
        {"preparing", DirectLaunch::State::preparing, {}, {}, {}, {}},
        {"moving", DirectLaunch::State::moving, {}, QStringLiteral("Moving your Keldra data"),
         QStringLiteral("Keldra is bringing over your notes, recordings and settings from the earlier version. Your "
                        "originals stay where they are."),
         {}},
        {"needs-access", DirectLaunch::State::needsAccess, {QStringLiteral("/x/Library/")},
         QStringLiteral("Keldra needs your permission"),
         QStringLiteral("Linux didn't let Keldra read the earlier version's data. Choose its folder (%1) to move it. "
                        "Nothing is deleted from it.")
             .arg(PlatformWords::folder(QFileInfo(folder.path()).path())),
         {QStringLiteral("Choose Folder\u2026"), QStringLiteral("Try Again"), QStringLiteral("Start Without It")}},
        {"conflicts-one", DirectLaunch::State::conflicts, {QStringLiteral("a")},
         QStringLiteral("This Computer already has Keldra data"),
         QStringLiteral("Both the earlier version and this version have data on this computer (1 file). Choose which "
                        "to keep. The other is kept, not deleted."),
         {QStringLiteral("Use the Earlier Version's Data"), QStringLiteral("Keep This Version's Data")}},
        {"conflicts", DirectLaunch::State::conflicts, {QStringLiteral("a"), QStringLiteral("b")}, {},
         QStringLiteral("Both the earlier version and this version have data on this computer (2 files). Choose "
                        "which to keep. The other is kept, not deleted."),
         {QStringLiteral("Use the Earlier Version's Data"), QStringLiteral("Keep This Version's Data")}},
        {"failed", DirectLaunch::State::failed, {QStringLiteral("Keldra couldn't copy the previous install's data: full.")},
         QStringLiteral("Keldra couldn't move your data"),
         QStringLiteral("Keldra couldn't copy the previous install's data: full. Nothing was changed, and the earlier "
                        "version's data is untouched."),
         {QStringLiteral("Try Again"), QStringLiteral("Choose Folder\u2026"), QStringLiteral("Quit Keldra")}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        launch.setState(item.state, item.payload);
        // Widgets released with deleteLater stay children of the view until this event is
        // delivered, and no event loop runs here to do it. Without this step buttons() could still
        // list those of the previous case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!item.title.isEmpty()) {
            EXPECT_EQ(label("title"), item.title);
        }
        EXPECT_EQ(label("body"), item.body);
        EXPECT_EQ(buttons(), item.buttons);
        // A state without buttons, here preparing and moving, must have a spinner, so that no
        // screen offers neither progress nor a choice.
        EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("storage-transition.spinner")) != nullptr
                    || !item.buttons.isEmpty());
        test::screenshotsLightAndDark(view, QStringLiteral("storage-transition-") + QLatin1String(item.name));
    }
}

// The screens name the folders this program reads and writes here, not another platform's.
TEST_F(StorageTransitionViewTest, TheConflictNoteNamesTheFolderItSetsAsideInto)
{
    view.show();
    launch.setState(DirectLaunch::State::conflicts, {QStringLiteral("a")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The expected folder is spelled out from the data root "/d", the bundle identifier and the
    // transition folder's name, so a change to that layout has to be made here too.
    EXPECT_EQ(label("footnote"),
              QStringLiteral("Using the earlier version's data moves this version's files into a folder named "
                             "\u201creplaced\u201d inside %1.")
                  .arg(PlatformWords::folder(folder.path() + QStringLiteral("/d/ai.test/.storage-transition"))));
    // Every wrapped line is shown: no text is cut off at the foot of its label.
    QCoreApplication::processEvents();
    // The events processed just before let the layout settle. Measured earlier, the labels could
    // still have sizes that do not match their text.
    for (const char* name : {"storage-transition.body", "storage-transition.footnote"}) {
        const auto* text = view.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(text, nullptr) << name;
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << name;
    }
}

// Each button starts a run with its decision; a run that ends in ready leaves only the spinner.
TEST_F(StorageTransitionViewTest, ButtonsRunTheGateWithTheirDecision)
{
    view.show();
    launch.setState(DirectLaunch::State::conflicts, {QStringLiteral("a")});
    // The first run ends in conflicts again, so the choice buttons are there for the second click.
    next = StorageTransition::Conflicts{{QStringLiteral("a")}};
    button(QStringLiteral("Use the Earlier Version's Data"))->click();
    // The recorded decision alone is not enough to wait for: the runner stores it before the
    // launch has taken in the outcome, and the next click needs the run to be over.
    ASSERT_TRUE(test::waitUntil([&] { return decisions.size() == 1 && !launch.isRunning(); }));
    next = StorageTransition::Ready{};
    button(QStringLiteral("Keep This Version's Data"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return launch.state() == DirectLaunch::State::ready; }));
    // The previous run ended in ready, which has no buttons, so the state is set by hand before
    // each remaining click.
    launch.setState(DirectLaunch::State::needsAccess, {QStringLiteral("/x")});
    button(QStringLiteral("Try Again"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return decisions.size() == 3 && !launch.isRunning(); }));
    launch.setState(DirectLaunch::State::needsAccess, {QStringLiteral("/x")});
    button(QStringLiteral("Start Without It"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return decisions.size() == 4 && !launch.isRunning(); }));
    // In click order: the earlier version's data gives false, keeping this version's gives true,
    // trying again passes no decision, and starting without the old data gives true, the same as
    // keeping the current data.
    EXPECT_EQ(decisions, (std::vector<std::optional<bool>>{false, true, std::nullopt, true}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(buttons().isEmpty());
}

} // namespace
} // namespace keldra
