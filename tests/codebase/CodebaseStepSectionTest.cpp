/*
 * Works the codebase row of a design step, the settings page and the folder panel the way a user
 * would: widgets are found by object name, buttons clicked and menu items triggered, then the
 * labels and the controller's state are compared. Most dialogs are answered from a queue that a
 * test fills before the click, while the tests about the panel itself run a real file dialog. Work
 * that goes on after a click is awaited with waitUntil. The appearance is shared by the process,
 * so tests that override it put it back.
 */
#include "codebase/CodebaseFixtures.h"
#include "codebase/views/CodebaseStepSection.h"
#include "codebase/views/OpenPanelPicker.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <deque>

namespace keldra {
namespace {

// Answers each dialog with the next path queued, or as cancelled when none is.
class QueuedPicker final : public CodebasePicking {
public:
    // The queue is held by reference, so a test can still add answers after the picker has gone to
    // the controller.
    explicit QueuedPicker(std::deque<QString>& queue) : queue_(queue) {}
    std::optional<QString> chooseFolder(const QString&) override { return next(); }
    std::optional<QString> chooseProgram(const QString&) override { return next(); }

private:
    // Both kinds of dialog draw from the one queue and each answer is used once, so paths must be
    // queued in the order in which the dialogs open.
    std::optional<QString> next()
    {
        if (queue_.empty())
            return std::nullopt;
        QString path = queue_.front();
        queue_.pop_front();
        return path;
    }
    std::deque<QString>& queue_;
};

class CodebaseStepSectionTest : public CodebaseDesignControllerTest {
protected:
    void SetUp() override
    {
        CodebaseDesignControllerTest::SetUp();
        controller->setPicker(std::make_unique<QueuedPicker>(picks));
        controller->setScope(storeAlice);
        // The program is put in place but the controller is not told of it. The locator has no
        // places to search, so Codex counts as missing until a test chooses this path.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_FAKE_CODEX), codex));
    }

    CodebaseStepContext context() const
    {
        CodebaseStepContext step;
        step.taskID = QStringLiteral("task-1");
        step.actionID = QStringLiteral("action-1");
        step.kindName = QStringLiteral("design");
        return step;
    }

    QString shown(QWidget& section, const QString& name)
    {
        // Unlike a check of what is visible, this also gives the text of a hidden label; an empty
        // string stands for a label that does not exist.
        const auto* label = section.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    QPushButton* button(QWidget& section, const char* name)
    {
        return section.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QStringList menuItems(QWidget& section)
    {
        QStringList items;
        // Separators are listed as "-", so that one comparison covers order and grouping.
        for (QAction* action : section.findChild<QToolButton*>(QStringLiteral("codebase-menu"))->menu()->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    }

    void choose(QWidget& section, const QString& item)
    {
        for (QAction* action : section.findChild<QToolButton*>(QStringLiteral("codebase-menu"))->menu()->actions()) {
            if (action->text() == item) {
                // The action runs without the menu being opened. It can take the section down with
                // it, as when a test deletes the window meanwhile, so the loop ends here and
                // touches nothing more.
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
    }

    // Parts added to a shown row appear on the next turn of the event loop.
    static void shoot(QWidget& widget, const QString& name)
    {
        QCoreApplication::processEvents();
        test::screenshotsLightAndDark(widget, name);
    }

    std::deque<QString> picks;
    QString codex = QDir(bundle.path()).filePath(QStringLiteral("codex"));
};

TEST_F(CodebaseStepSectionTest, ConnectsAFolderAndShowsWhatStillBlocksIt)
{
    const QString key = context().stepKey();
    CodebaseStepSection section(*controller, context());
    section.resize(640, 360);
    section.show();
    EXPECT_EQ(menuItems(section), QStringList{QStringLiteral("Choose Folder…")});
    EXPECT_EQ(shown(section, QStringLiteral("codebase-hint")), QStringLiteral("Optional. Let this design read the project's code."));

    // A subfolder connects the checkout's top folder; nothing is read before the user allows it.
    test::GitCheckout checkout;
    QDir(checkout.path()).mkpath(QStringLiteral("src"));
    // The answer has to be queued before the menu item is triggered, or the picker would report
    // the dialog as cancelled.
    picks.push_back(QDir(checkout.path()).filePath(QStringLiteral("src")));
    choose(section, QStringLiteral("Choose Folder…"));
    ASSERT_TRUE(test::waitUntil([&] { return controller->store().status(controller->connection(key)->id).ready(); }));
    EXPECT_EQ(controller->connection(key)->folderPath, QDir(checkout.path()).canonicalPath());
    EXPECT_EQ(shown(section, QStringLiteral("codebase-detail-Branch")), QStringLiteral("main"));
    EXPECT_EQ(shown(section, QStringLiteral("codebase-detail-Local changes")), QStringLiteral("None"));
    EXPECT_EQ(shown(section, QStringLiteral("codebase-need-message")),
              QStringLiteral("Choose \u201CUse This Codebase\u201D to let Codex read this folder for what you write."));
    EXPECT_TRUE(section.findChild<QLabel*>(QStringLiteral("codebase-hint")) == nullptr);
    shoot(section, QStringLiteral("codebase-step-authorization"));
    // The action that unblocks the step is filled with the accent, beside its plain neighbour.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QPushButton* authorize = button(section, "codebase-authorize");
        const QImage drawn = authorize->grab().toImage();
        // The sample is taken in the middle of the width and two pixels below the top edge, where
        // the button's fill shows above its title.
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 2).name().toStdString(), dark ? "#d0652a" : "#b85520")
            << (dark ? "dark" : "light");
    }
    Appearance::shared().setOverride(std::nullopt);

    // Allowed, Codex is the next need: none is found where it is looked for, so the user chooses it.
    button(section, "codebase-authorize")->click();
    runTask(controller->refreshChecks());
    EXPECT_EQ(shown(section, QStringLiteral("codebase-need-message")),
              QStringLiteral("Keldra could not find Codex. Install it, or choose where it is."));
    picks.push_back(codex);
    button(section, "codebase-choose-codex")->click();
    // Choosing the program starts a check of it, so the result is awaited. Once it is ready the
    // need disappears from the row, and the path is kept in the defaults.
    ASSERT_TRUE(test::waitUntil([&] { return controller->locator().setup().ready(); }));
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("codebase-need")), nullptr);
    EXPECT_EQ(controller->need(key), std::nullopt);
    EXPECT_EQ(defaults.string(CodexLocator::pathKey), codex);

    // Uncommitted work shows; a moved folder is a need with "Locate Folder…", which finds it again.
    checkout.write(QStringLiteral("notes.txt"), "draft\n");
    runTask(controller->refreshChecks());
    EXPECT_EQ(shown(section, QStringLiteral("codebase-detail-Local changes")),
              QStringLiteral("Yes: uncommitted work is part of what Codex will read"));
    shoot(section, QStringLiteral("codebase-step-ready"));
    const QString moved = folder(QStringLiteral("elsewhere"));
    // The whole checkout moves to elsewhere/project, so the stored path leads nowhere and the next
    // check has to turn up a need.
    ASSERT_TRUE(QDir().rename(checkout.path(), moved + QStringLiteral("/project")));
    runTask(controller->refreshChecks());
    EXPECT_EQ(shown(section, QStringLiteral("codebase-need-message")),
              QStringLiteral("This folder isn't here anymore. Locate it, or choose another."));
    picks.push_back(moved + QStringLiteral("/project"));
    button(section, "codebase-locate")->click();
    ASSERT_TRUE(test::waitUntil([&] { return controller->need(key) == std::nullopt; }));
    EXPECT_EQ(controller->connection(key)->folderPath, moved + QStringLiteral("/project"));
    // The checkout goes back to the path it reports before its own object is destroyed at the end
    // of the test.
    ASSERT_TRUE(QDir().rename(moved + QStringLiteral("/project"), checkout.path()));
}

// A sign-out closes the window, with the plan's section and its open folder panel in it.
TEST_F(CodebaseStepSectionTest, TheHintKeepsToOneLineWhileTheRowHasRoomForIt)
{
    CodebaseStepSection section(*controller, context());
    section.resize(640, 360);
    section.show();
    QCoreApplication::processEvents();
    auto* hint = section.findChild<QLabel*>(QStringLiteral("codebase-hint"));
    ASSERT_TRUE(hint);
    const QFontMetrics metrics(hint->font());
    const int oneLine = metrics.horizontalAdvance(hint->text());
    // Widths are given from the row's left edge: what lies around the row stays as it is.
    const int menuEnd = section.width() - hint->parentWidget()->width()
        + section.findChild<QToolButton*>(QStringLiteral("codebase-menu"))->geometry().right() + 1;
    // QRect's right() is one less than the true edge, hence the 1 added above. The 8 is the gap
    // between menu button and hint. In the first case the hint has its full one-line width and 200
    // to spare; in the second it has half that width and must wrap.
    const struct {
        const char* room;
        int width;
        bool oneLine;
    } cases[] = {
        {"200 spare", menuEnd + 8 + oneLine + 200, true},
        {"too narrow", menuEnd + 8 + oneLine / 2, false},
    };
    for (const auto& c : cases) {
        section.resize(c.width, 360);
        QCoreApplication::processEvents();
        const int drawn = hint->heightForWidth(hint->width());
        // A height under two line spacings can only be a single line, which leaves room for
        // margins without fixing an exact number of pixels.
        EXPECT_EQ(drawn < 2 * metrics.lineSpacing(), c.oneLine) << c.room << " height " << drawn;
        EXPECT_EQ(hint->x() - section.findChild<QToolButton*>(QStringLiteral("codebase-menu"))->geometry().right() - 1, 8) << c.room;
    }
}

TEST_F(CodebaseStepSectionTest, AWindowClosedWhileItsFolderPanelRunsEndsThePanelAsCancelled)
{
    // The window is deleted by the timer callback below, not by a scope, and takes the section
    // with it as its child.
    auto* window = new QWidget;
    controller->setPicker(std::make_unique<OpenPanelPicker>(window));
    auto* section = new CodebaseStepSection(*controller, context(), window);
    window->resize(640, 360);
    window->show();
    // Looks every 10 milliseconds until the modal file dialog is up. The function refers to itself
    // and to the window by reference, which holds because both stay in scope while the panel runs.
    std::function<void()> closeWhenShown = [&] {
        if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            delete window;
        else
            QTimer::singleShot(10, closeWhenShown);
    };
    // The panel runs its own event loop inside the call to choose(), so the timer has to be set
    // before it; a statement after that call would run only once the panel was gone.
    QTimer::singleShot(0, closeWhenShown);
    choose(*section, QStringLiteral("Choose Folder…"));
    EXPECT_EQ(controller->connection(context().stepKey()), std::nullopt);
    EXPECT_TRUE(controller->store().connections().empty());
}

// Another account signed in while the panel ran: the folder chosen is not connected for it.
TEST_F(CodebaseStepSectionTest, AFolderChosenAcrossAnAccountSwitchIsNotConnected)
{
    test::GitCheckout checkout;
    auto* window = new QWidget;
    // The section is declared later and has no parent, so it is destroyed before this guard
    // deletes the window.
    const auto closing = qScopeGuard([window] { delete window; });
    controller->setPicker(std::make_unique<OpenPanelPicker>(window));
    CodebaseStepSection section(*controller, context());
    std::function<void()> switchWhenShown = [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel) {
            QTimer::singleShot(10, switchWhenShown);
            return;
        }
        // The account changes while the panel is still open, so the chosen folder comes back when
        // bob is already signed in.
        controller->setScope(storeBob);
        panel->selectFile(checkout.path());
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog*>(panel)->accept();
    };
    QTimer::singleShot(0, switchWhenShown);
    choose(section, QStringLiteral("Choose Folder…"));
    // Nothing marks a connection that is never made: what a wrong one would take is waited out.
    EXPECT_FALSE(test::waitUntil([&] { return !controller->store().connections().empty(); }, std::chrono::seconds(2)))
        << "bob got alice's folder";
}

TEST_F(CodebaseStepSectionTest, WritingWithoutTheCodeKeepsTheChoice)
{
    const QString key = context().stepKey();
    test::GitCheckout checkout;
    runTask(controller->connectFolder(checkout.path(), key));
    CodebaseStepSection section(*controller, context());
    section.show();
    EXPECT_TRUE(controller->usesCodebase(key));
    button(section, "codebase-write-without")->click();
    // The connection itself stays, as its name in the menu shows; what changes is whether the step
    // uses it.
    EXPECT_FALSE(controller->usesCodebase(key));
    EXPECT_EQ(shown(section, QStringLiteral("codebase-without")),
              QStringLiteral("This design will be written from your meetings and emails only, without reading the code."));
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("codebase-connection")), nullptr);
    const QString name = controller->connection(key)->displayName;
    EXPECT_EQ(menuItems(section), (QStringList{name, QStringLiteral("-"), QStringLiteral("Choose Folder…"),
                                               QStringLiteral("Don't Use a Codebase")}));
    auto* menu = section.findChild<QToolButton*>(QStringLiteral("codebase-menu"));
    // The folder keeps its check mark in the menu even while the design is written without the
    // code.
    EXPECT_TRUE(menu->menu()->actions().front()->isChecked());
    // Writing without the code is not an obstacle: the start reports a draft that is not grounded,
    // rather than a blocked one.
    EXPECT_EQ(runTask(controller->startDraft(context())), CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}});

    // Choosing it again removes the mark; "Don't Use a Codebase" removes both, and the folder is
    // then offered again for the step it served.
    choose(section, name);
    ASSERT_TRUE(test::waitUntil([&] { return controller->usesCodebase(key); }));
    // The store's record of the step is separate from the controller's current choice. It outlives
    // "Don't Use a Codebase", and the offer to use the folder again rests on it.
    controller->store().recordStep(key, controller->connection(key)->id);
    choose(section, QStringLiteral("Don't Use a Codebase"));
    EXPECT_EQ(controller->connection(key), std::nullopt);
    EXPECT_EQ(menuItems(section).front(), QStringLiteral("Use %1 again").arg(name));

    // A folder that is no checkout leaves the choice as it was and says why under the step.
    picks.push_back(folder(QStringLiteral("plain")));
    choose(section, QStringLiteral("Choose Folder…"));
    ASSERT_TRUE(test::waitUntil([&] { return controller->lastProblem(key).has_value(); }));
    EXPECT_EQ(shown(section, QStringLiteral("codebase-problem")), QStringLiteral("That folder is not a Git checkout."));
}

TEST_F(CodebaseStepSectionTest, AStepWithANeedIsNotStarted)
{
    const QString key = context().stepKey();
    test::GitCheckout checkout;
    runTask(controller->connectFolder(checkout.path(), key));
    // The folder is connected but not yet authorized, so the start is blocked. The same sentence
    // is returned to the caller and kept as the step's last problem.
    const CodebaseDraftStart start = runTask(controller->startDraft(context()));
    const QString message = CodebaseNeed{CodebaseNeed::Authorization{}}.message();
    EXPECT_EQ(start, CodebaseDraftStart{CodebaseDraftStart::Blocked{message}});
    EXPECT_EQ(controller->lastProblem(key), message);
    // A new account starts with no choices but keeps what the steps last met.
    controller->setScope(storeBob);
    EXPECT_EQ(controller->connection(key), std::nullopt);
    EXPECT_EQ(controller->lastProblem(key), message);
}

TEST(CodebaseNeedTest, EachNeedHasItsSentence)
{
    using Need = CodebaseNeed;
    using Status = CodebaseConnectionStatus;
    // The pairs of NotGit show the rule for texts: without a reason the general sentence is used,
    // and with "Bare." that reason replaces it. Unsupported carries a path too, but the sentence
    // is the reason alone.
    const std::vector<std::pair<Need, QString>> cases = {
        {{Need::Folder{{Status::Checking{}}}}, QStringLiteral("Checking this folder…")},
        {{Need::Folder{{Status::Moved{QStringLiteral("/b")}}}}, QStringLiteral("This folder moved. Locate it again to keep using it.")},
        {{Need::Folder{{Status::NotGit{}}}}, QStringLiteral("This folder isn't a Git checkout. Choose the project's folder.")},
        {{Need::Folder{{Status::NotGit{QStringLiteral("Bare.")}}}}, QStringLiteral("Bare.")},
        {{Need::Folder{{Status::Unavailable{QStringLiteral("Gone.")}}}}, QStringLiteral("Gone.")},
        {{Need::Codex{{CodexSetup::Unchecked{}}}}, QStringLiteral("Checking Codex…")},
        {{Need::Codex{{CodexSetup::Unsupported{QStringLiteral("/c"), QStringLiteral("Too old.")}}}}, QStringLiteral("Too old.")},
        {{Need::Service{QStringLiteral("Down.")}}, QStringLiteral("Down.")},
    };
    for (const auto& [need, sentence] : cases)
        EXPECT_EQ(need.message(), sentence);
}

TEST_F(CodebaseStepSectionTest, TheSettingsPageChoosesCodexAndForgetsOnlyWhenConfirmed)
{
    test::GitCheckout checkout;
    runTask(controller->connectFolder(checkout.path(), context().stepKey()));
    CodebaseSettingsView page(*service, controller);
    page.resize(640, 640);
    page.show();
    // No Codex can be found yet, so the page has to settle on this state before the test chooses
    // the program.
    ASSERT_TRUE(test::waitUntil([&] { return shown(page, QStringLiteral("settings.codex.state")) == u"Needs attention"; }));
    picks.push_back(codex);
    button(page, "settings.codex.choose")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown(page, QStringLiteral("settings.codex.state")) == u"Ready"; }));
    EXPECT_EQ(shown(page, QStringLiteral("settings.codex.found")), QStringLiteral("0.162.1 · ") + codex);

    // A closed alert is deleted later; only a shown one counts.
    const auto confirmation = [&]() -> QMessageBox* {
        for (auto* alert : page.findChildren<QMessageBox*>(QStringLiteral("settings.codebases.confirmForget"))) {
            if (alert->isVisible())
                return alert;
        }
        return nullptr;
    };
    // The alert does not block: the click returns while it is open, so the test can go on to
    // inspect it and press its buttons.
    button(page, "settings.codebases.forget")->click();
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->text(), QStringLiteral("Forget this folder?"));
    const auto press = [&](const QString& title) {
        // Buttons are matched by the title the user reads, so a changed wording would leave the
        // alert open and the wait after it would fail.
        for (QAbstractButton* choice : confirmation()->buttons()) {
            if (choice->text() == title)
                choice->click();
        }
    };
    press(QStringLiteral("Cancel"));
    ASSERT_TRUE(test::waitUntil([&] { return confirmation() == nullptr; }));
    // Cancelling closes the alert and leaves the connection in place; the second round confirms
    // and has to remove it.
    EXPECT_EQ(controller->store().connections().size(), 1u);
    button(page, "settings.codebases.forget")->click();
    ASSERT_TRUE(confirmation());
    press(QStringLiteral("Forget"));
    // Forgetting runs on after the click, so the store is polled until it is empty. The step's
    // choice has to be gone by then as well.
    ASSERT_TRUE(test::waitUntil([&] { return controller->store().connections().empty(); }));
    EXPECT_EQ(controller->connection(context().stepKey()), std::nullopt);
}

// The checks run only while the row is on screen: hidden, the check under way ends and no other starts.
TEST_F(CodebaseStepSectionTest, LeavingTheScreenStopsTheChecksOfThatShowing)
{
    test::GitCheckout first;
    test::GitCheckout second;
    runTask(controller->connectFolder(first.path(), context().stepKey()));
    runTask(controller->connectFolder(second.path(), QStringLiteral("task-2/action-2")));
    const std::vector<CodebaseConnection> connections = controller->store().connections();
    ASSERT_EQ(connections.size(), 2u);
    // A status no check would give marks the connections that have not been looked at since.
    const Status stale{Status::Unavailable{QStringLiteral("stale")}};
    for (const CodebaseConnection& connection : connections)
        controller->store().setStatus(stale, connection.id);

    CodebaseStepSection section(*controller, context());
    section.show();
    // Showing the section has already put the first connection back to the default status, which
    // proves its check has begun. Hiding it at this point catches that check halfway.
    EXPECT_EQ(controller->store().status(connections[0].id), Status{});
    section.hide();
    ASSERT_TRUE(test::waitUntil([&] { return controller->store().status(connections[0].id).ready() != nullptr; }));
    // The first check was allowed to finish, but the second connection still carries the mark, so
    // the round did not go on to it.
    EXPECT_EQ(controller->store().status(connections[1].id), stale);

    // Back on screen, it checks again from the start.
    section.show();
    EXPECT_TRUE(test::waitUntil([&] { return controller->store().status(connections[1].id).ready() != nullptr; }));
}

TEST_F(CodebaseStepSectionTest, TheSettingsPageChecksAgainAtEachShowingInItsOwnInks)
{
    test::GitCheckout checkout;
    runTask(controller->connectFolder(checkout.path(), context().stepKey()));
    const QUuid id = controller->store().connections().front().id;
    CodebaseSettingsView page(*service, controller);
    page.resize(640, 640);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return controller->store().status(id).ready() != nullptr; }));

    // Shown again, it checks the folders again.
    page.hide();
    // Set while the page is hidden, the stale status can only be replaced by a check that the next
    // showing starts.
    controller->store().setStatus({CodebaseConnectionStatus::Unavailable{QStringLiteral("stale")}}, id);
    page.show();
    EXPECT_TRUE(test::waitUntil([&] { return controller->store().status(id).ready() != nullptr; }));

    // Every connection's row is followed by a hairline.
    const auto dividers = page.findChildren<QWidget*>(QStringLiteral("settings.codebases.divider"));
    EXPECT_EQ(dividers.size(), qsizetype(controller->store().connections().size()));
    // Each row names a widget, the palette role that paints it and its colour in both appearances.
    // If there are no dividers, value(0) gives null, and the assertion below names the role
    // instead of the test crashing.
    const struct {
        const char* role;
        QWidget* widget;
        QPalette::ColorRole part;
        const char* light;
        const char* dark;
    } cases[] = {
        {"state title in primary text", page.findChild<QLabel*>(QStringLiteral("settings.codebase.state")), QPalette::WindowText,
         "#1c1c1c", "#f0ebe6"},
        {"state detail in secondary text", page.findChild<QLabel*>(QStringLiteral("settings.codebase.detail")),
         QPalette::WindowText, "#737373", "#a39b95"},
        {"connection name in primary text", page.findChild<QLabel*>(QStringLiteral("settings.codebases.name")),
         QPalette::WindowText, "#1c1c1c", "#f0ebe6"},
        {"connection path in secondary text", page.findChild<QLabel*>(QStringLiteral("settings.codebases.path")),
         QPalette::WindowText, "#737373", "#a39b95"},
        {"divider in the hairline", dividers.value(0), QPalette::Window, "#e8ddd6", "#342e2a"},
    };
    for (const bool dark : {false, true}) {
        // The widgets were looked up once, before the loop, so the page has to recolour the ones
        // it has when the appearance changes.
        Appearance::shared().setOverride(dark);
        for (const auto& c : cases) {
            ASSERT_TRUE(c.widget) << c.role;
            EXPECT_EQ(c.widget->palette().color(c.part).name().toStdString(), dark ? c.dark : c.light)
                << c.role << (dark ? " dark" : " light");
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

// A panel opens on the home folder, not on the folder the program was started from.
TEST(OpenPanelPickerTest, BothPanelsOpenOnTheHomeFolder)
{
    QTemporaryDir home;
    // The home folder is taken from HOME, so pointing it at a temporary folder makes the expected
    // directory known. The guard puts the old value back before that folder is removed.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    OpenPanelPicker picker;
    using Choose = std::optional<QString> (OpenPanelPicker::*)(const QString&);
    // Both functions have the same signature, so one loop covers them through a pointer to member.
    for (const Choose choose : {&OpenPanelPicker::chooseFolder, &OpenPanelPicker::chooseProgram}) {
        QString shown;
        // Set before the call below, which does not return while its panel is open. The callback
        // runs inside the panel's event loop, notes the directory and then rejects.
        QTimer::singleShot(0, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = panel->directory().absolutePath();
                panel->reject();
            }
        });
        // Rejecting the panel has to come back as no choice, the same answer as a cancelled
        // dialog.
        EXPECT_EQ((picker.*choose)(QStringLiteral("Choose")), std::nullopt);
        EXPECT_EQ(shown, QDir(home.path()).absolutePath());
    }
}

} // namespace
} // namespace keldra
