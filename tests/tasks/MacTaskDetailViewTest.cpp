// The task detail screen over a real account database: it follows the tab's task list and edits
// the task through it.

#include "tasks/views/MacTaskDetailView.h"

#include "FreshDatabase.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "tasks/TaskDueText.h"
#include "tasks/TaskTabState.h"
#include "tasks/TasksViewModel.h"
#include "ui/Appearance.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

TEST(TaskDueTextTest, DaysReadByTheCalendarOfTheZone)
{
    // A named zone and a fixed locale are passed in, so the result does not depend on the machine
    // running the test.
    const QTimeZone zone("Europe/Paris");
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The Paris afternoon of 10 March 2026.
    const Timestamp now = timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(15, 0), zone));
    struct Case {
        std::optional<Timestamp> due;
        TaskDueText expected;
    };
    using Tone = TaskDueText::Tone;
    // Calendar days count, not hours. At 15:00 on the 10th, 8:00 that day is seven hours past and
    // still "Today"; 23:30 on the 9th is under sixteen hours back but "Yesterday"; 0:30 on the
    // 11th is under ten hours ahead but "Tomorrow". A date further off shows month and day, and
    // its tone says that it has passed.
    const std::vector<Case> cases = {
        {std::nullopt, {"Set due date", Tone::unset}},
        {timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 0), zone)), {"Today", Tone::today}},
        {timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 9), QTime(23, 30), zone)), {"Yesterday", Tone::overdue}},
        {timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 11), QTime(0, 30), zone)), {"Tomorrow", Tone::upcoming}},
        {timestamp::fromQDateTime(QDateTime(QDate(2025, 7, 4), QTime(12, 0), zone)), {"Jul 4", Tone::overdue}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskDueText::of(c.due, now, zone, locale), c.expected) << c.expected.text.toStdString();
}

// Gives a test an account database with the single task t1, a tab open on it and a session whose
// task list watches that database. Edits are expected to travel from the view through the list
// into the row and back by observation, which is why the tests wait instead of reading at once.
class MacTaskDetailViewTest : public ::testing::Test {
protected:
    MacTaskDetailViewTest()
    {
        // The name carries Markdown marks to tell the plain title from the raw one. There is no
        // due date, so the screen starts out with its unset text.
        database->dbQueue()->write([](SQLite::Database& db) {
            db.exec("INSERT INTO task (id, name, status, priority, tags, createdAt, updatedAt) VALUES "
                    "('t1', '**Ship** `it`', 'todo', 'HIGH', '[\"design\",\"q1\"]', '2025-01-01', '2025-01-01')");
        });
        // A second tab, so that one is left when the task's own tab closes.
        other = appState.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
        tabId = appState.openTab(MacSection::tasks, QStringLiteral("t1"), QStringLiteral("Ship"), MacViewHint::detail);
        // Built with the id of the tab just opened: the view is given the same id, and the tests
        // find the tab in the app state by it.
        session = std::make_shared<MacTabSession>(tabId, MacSection::tasks, QStringLiteral("t1"), true);
        TasksViewModel& tasks = session->state<TaskTabState>().detailViewModel();
        // The database comes first, as it is what the observation watches.
        tasks.setDatabase(database);
        tasks.startObserving();
    }

    // Returns before the task has arrived, so callers wait for the title to fill. The view is a
    // local of the test and goes before the fixture's session and database do.
    std::unique_ptr<MacTaskDetailView> shown()
    {
        auto view = std::make_unique<MacTaskDetailView>(env, QStringLiteral("t1"), tabId, session);
        view->resize(640, 560);
        view->show();
        return view;
    }

    // Gives an empty string both for a label that does not exist and for one without text, so a
    // wait for non-empty text covers a page not yet built. The label is looked up on each call
    // because the page can be made again after a change.
    static QString labelText(const QWidget& view, const char* name)
    {
        const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // Reads the row directly, past the view and its list, to prove that an edit was stored. The
    // name is put into the SQL since a column cannot be bound as a parameter. NULL and a missing
    // row both give nullopt, and numbers come back as text, so a set flag reads "1".
    std::optional<std::string> column(const char* name)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<std::string> {
            SQLite::Statement select(db, std::string("SELECT \"") + name + "\" FROM task WHERE id = 't1'");
            if (!select.executeStep() || select.getColumn(0).isNull())
                return std::nullopt;
            return select.getColumn(0).getString();
        });
    }

    // Members are built in the order written and later ones take earlier ones: the folder gives
    // the defaults their path, and the defaults go into both the auth state and the view
    // environment.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
    // The folder is named after the running test and emptied first, so no test sees the rows of
    // another.
    std::shared_ptr<AppDatabase> database = test::freshTaskDatabase(QStringLiteral("detail"));
    QString other;
    QString tabId;
    std::shared_ptr<MacTabSession> session;
};

TEST_F(MacTaskDetailViewTest, ShowsTheTaskAndEditsItThroughTheTabsList)
{
    auto view = shown();
    ASSERT_TRUE(waitUntil([&] { return !labelText(*view, "task-detail-title").isEmpty(); }));
    EXPECT_EQ(labelText(*view, "task-detail-title"), QStringLiteral("Ship it"));
    EXPECT_EQ(labelText(*view, "task-detail-crumb"), QStringLiteral("**Ship** `it`")) << "the header keeps the marks";
    EXPECT_EQ(labelText(*view, "task-detail-priority"), QStringLiteral("High"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("task-detail-tags")));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("task-detail-source")));
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("task-detail-due"))->text(), QStringLiteral("Set due date"));
    test::screenshotsLightAndDark(*view, QStringLiteral("task-detail"));

    // The title is struck through within the click itself, while the row turns to DONE some time
    // later; hence a direct check for the first and a wait for the second.
    view->findChild<QPushButton*>(QStringLiteral("task-detail-complete"))->click();
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("task-detail-title"))->font().strikeOut()) << "at once";
    ASSERT_TRUE(waitUntil([&] { return column("status") == "DONE"; }));

    QStringList items;
    for (QAction* action : view->moreMenu()->actions())
        items << action->text();
    // The empty text is the separator before Trash.
    EXPECT_EQ(items, (QStringList{"Rename...", "Favorite", "Priority", "Copy Link", "", "Trash"}));
    // Each item carries its symbol; the priorities theirs.
    for (QAction* action : view->moreMenu()->actions()) {
        // An action with a submenu is checked through its entries, so Priority itself is skipped
        // and its choices are looked at instead.
        for (QAction* item : action->menu() ? action->menu()->actions() : QList<QAction*>{action}) {
            if (!item->isSeparator())
                EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        }
    }
    // The name is kept exactly as given, with its outer spaces and marks; nothing is trimmed on
    // the way through the database.
    view->rename(QStringLiteral("  **Ship** it now "));
    ASSERT_TRUE(waitUntil([&] { return labelText(*view, "task-detail-crumb") == QStringLiteral("  **Ship** it now "); }));

    view->showDuePicker(view->findChild<QPushButton*>(QStringLiteral("task-detail-due")));
    auto* popover = view->findChild<QWidget*>(QStringLiteral("task-due-popover"));
    ASSERT_TRUE(popover);
    const auto buttons = popover->findChildren<QPushButton*>();
    EXPECT_TRUE(std::none_of(buttons.begin(), buttons.end(), [](const QPushButton* b) { return b->text() == "Remove"; }))
        << "no date, nothing to remove";
    test::screenshotsLightAndDark(*popover, QStringLiteral("task-detail-due-popover"));
    // No day is picked first: Done alone is enough to store a due date.
    for (QPushButton* button : popover->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done"))
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return column("dueDate").has_value(); }));

    view->startTask();
    const auto tab = std::find_if(appState.tabs().begin(), appState.tabs().end(), [&](const MacTab& t) { return t.id == tabId; });
    ASSERT_NE(tab, appState.tabs().end());
    // The tab was opened with the detail hint, so the change to the default one comes from
    // startTask(), and the tab keeps its id.
    EXPECT_EQ(tab->viewHint, MacViewHint::default_) << "the same tab hands over to the task flow";
}

// The screen's inks and fills, and its marks drawn as symbols rather than characters.
TEST_F(MacTaskDetailViewTest, DrawsInTheTaskInksWithSymbols)
{
    // The looks by value, light and dark: a text's ink, or a colour its box's style draws with.
    struct Look {
        // The object name of the widget, followed by where to look for the colour: the text
        // palette for an ink, the style sheet for anything else.
        const char* name;
        bool isInk;
        QRgb light;
        QRgb dark;
    };
    // The properties box is listed twice because its one style sheet has to contain two colours,
    // each checked on its own row.
    const Look looks[] = {
        {"task-detail-title", true, 0x171717, 0xF3EFEA},
        {"task-detail-priority", true, 0xF43F5E, 0xF43F5E},
        {"task-detail-properties", false, 0xFBF6F4, 0x241F1D},
        {"task-detail-properties", false, 0xE0D0C7, 0x3B3430},
        {"task-detail-divider", false, 0xE0D0C7, 0x3B3430},
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the view is built, and a new view is made for each pass, so the colours are
        // those chosen at construction.
        Appearance::shared().setOverride(dark);
        auto drawn = shown();
        ASSERT_TRUE(waitUntil([&] { return !labelText(*drawn, "task-detail-title").isEmpty(); }));
        for (const Look& look : looks) {
            SCOPED_TRACE(look.name);
            // The name is compared as lower-case hex, so 0xFBF6F4 is looked for as "#fbf6f4"; a
            // style sheet that spells the same colour in another way would not match.
            const QColor wanted = QColor::fromRgb(dark ? look.dark : look.light);
            auto* widget = drawn->findChild<QWidget*>(QString::fromLatin1(look.name));
            ASSERT_TRUE(widget);
            if (look.isInk)
                EXPECT_EQ(widget->palette().color(QPalette::WindowText).name(), wanted.name());
            else
                EXPECT_TRUE(widget->styleSheet().contains(wanted.name())) << widget->styleSheet().toStdString();
        }
    }
    // The appearance is shared by the whole process, and a leftover override would carry into the
    // tests that follow.
    Appearance::shared().setOverride(std::nullopt);

    auto view = shown();
    ASSERT_TRUE(waitUntil([&] { return !labelText(*view, "task-detail-title").isEmpty(); }));
    const auto styleOf = [&](const char* name) { return view->findChild<QWidget*>(QString::fromLatin1(name))->styleSheet(); };

    for (const char* name : {"task-detail-close", "task-detail-more", "task-detail-start"}) {
        SCOPED_TRACE(name);
        auto* button = view->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->text().isEmpty() || button->text() == QStringLiteral("Start Task"));
    }
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        for (const QString& character : {QStringLiteral("☑"), QStringLiteral("›"), QStringLiteral("◎")})
            EXPECT_FALSE(label->text().contains(character)) << label->text().toStdString();
    }
    // A label showing text has a null pixmap, so this counts just the labels in the box that draw
    // an image.
    int marks = 0;
    for (const QLabel* label : view->findChild<QWidget*>(QStringLiteral("task-detail-properties"))->findChildren<QLabel*>())
        marks += label->pixmap().isNull() ? 0 : 1;
    EXPECT_EQ(marks, 3) << "calendar, flag and folder before Due, Priority and Category";

    // Written straight to the database, so the new text can only reach the button by way of the
    // observation.
    database->dbQueue()->write([](SQLite::Database& db) { db.exec("UPDATE task SET dueDate = '2020-01-05T10:00:00Z' WHERE id = 't1'"); });
    ASSERT_TRUE(waitUntil([&] {
        return view->findChild<QPushButton*>(QStringLiteral("task-detail-due"))->text() != QStringLiteral("Set due date");
    }));
    EXPECT_TRUE(styleOf("task-detail-due").contains(Palette::rose().name())) << "a day gone by";
}

// The completion box and the menu's Favorite, clicked as the user does, change the row and reach
// the backend.
TEST_F(MacTaskDetailViewTest, TheCompletionBoxAndFavoriteReachTheBackend)
{
    // Declared before the view, so the server is still there while the view is torn down.
    test::TestBackend backend;
    auto view = shown();
    // The program's client, which this view takes from the composition root when there is one.
    session->state<TaskTabState>().detailViewModel().setApiClient(backend.sharedClient());
    ASSERT_TRUE(waitUntil([&] { return !labelText(*view, "task-detail-title").isEmpty(); }));

    view->findChild<QPushButton*>(QStringLiteral("task-detail-complete"))->click();
    // The local row is awaited first and the request second. Exactly one PUT is expected, so a
    // click that sent its change twice would fail here.
    ASSERT_TRUE(waitUntil([&] { return column("status") == "DONE"; }));
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests("PUT", "/api/private/mobile/tasks/t1").size() == 1; }));
    EXPECT_NE(backend.server().requests("PUT", "/api/private/mobile/tasks/t1").front().body.find("DONE"), std::string::npos);

    for (QAction* action : view->moreMenu()->actions())
        if (action->text() == QStringLiteral("Favorite")) {
            action->trigger();
            break;
        }
    ASSERT_TRUE(waitUntil([&] { return column("isFavorite") == "1"; }));
    // Looks through all requests, whatever their method, for one that has t1 in its path. Leaving
    // off the first letter lets the body match with either a capital or a small f.
    EXPECT_TRUE(waitUntil([&] {
        for (const devserver::RecordedRequest& request : backend.server().requests())
            if (request.path.find("t1") != std::string::npos && request.body.find("avorite") != std::string::npos)
                return true;
        return false;
    }));
}

// Completing eases the box and the title's colour over a run, also across the page being made
// again for the change; with less motion the done look comes at once.
TEST_F(MacTaskDetailViewTest, CompletingEasesTheBoxAndTheTitle)
{
    auto view = shown();
    ASSERT_TRUE(waitUntil([&] { return !labelText(*view, "task-detail-title").isEmpty(); }));
    // A function rather than a stored pointer: completing the task makes the page again, and a
    // button kept from before the click could be gone.
    const auto box = [&] { return view->findChild<QPushButton*>(QStringLiteral("task-detail-complete")); };
    const auto titleColour = [&] {
        return view->findChild<QLabel*>(QStringLiteral("task-detail-title"))->palette().color(QPalette::WindowText);
    };

    box()->click();
    // Both checks come right after the click with no events handled in between, so the run must
    // begin inside it and from the open colour, not jump to the faint one.
    EXPECT_TRUE(motion::running(box(), "done"));
    EXPECT_EQ(titleColour(), Palette::strongInk()) << "the run starts from the open look";
    ASSERT_TRUE(waitUntil([&] { return !motion::running(box(), "done"); }));
    EXPECT_EQ(titleColour(), Palette::faintInk());

    // Forces reduced motion. The second click reopens the task, so the title has to be back in the
    // strong ink as soon as the click returns.
    MotionPreference::shared().setOverride(true);
    box()->click();
    EXPECT_FALSE(motion::running(box(), "done"));
    EXPECT_EQ(titleColour(), Palette::strongInk());
    // Clears the override, which is shared by the process, so that later tests animate again.
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST_F(MacTaskDetailViewTest, TheTrashQuestionShowsTheTitleAsPlainText)
{
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("UPDATE task SET name = '<b>Ship</b> <img src=\"http://example.com/x.png\">' WHERE id = 't1'");
    });
    auto view = shown();
    // The list was already observing when the name was changed, so the view may show the old title
    // first; the wait ends when the new one is in.
    ASSERT_TRUE(waitUntil([&] { return view->task() && view->task()->title.startsWith(QStringLiteral("<b>")); }));
    const std::unique_ptr<QMessageBox> question = view->trashQuestion();
    // The default format of a message box guesses whether text is rich, and a title like this
    // would be drawn as markup with an image to resolve. As plain text its tags appear as typed.
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_EQ(question->text(), QStringLiteral("Move to Trash?\n\n<b>Ship</b> <img src=\"http://example.com/x.png\"> will be "
                                               "moved to the trash."));
    EXPECT_TRUE(question->informativeText().isEmpty());
}

// Trashing goes through two states: the task disappears from the list and the screen shows its
// missing page with the crumb reading "Task", then the tab closes. The missing page is awaited
// first, as it can be seen only while the view is still there.
TEST_F(MacTaskDetailViewTest, TrashClosesTheTabOnceTheTaskIsGoneAndAMissingTaskIsWorded)
{
    auto view = shown();
    ASSERT_TRUE(waitUntil([&] { return !labelText(*view, "task-detail-title").isEmpty(); }));
    view->trash();
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QWidget*>(QStringLiteral("task-detail-missing")) != nullptr; }));
    EXPECT_EQ(labelText(*view, "task-detail-crumb"), QStringLiteral("Task"));
    // Matched by id, because the other tab opened by the fixture stays.
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(appState.tabs().begin(), appState.tabs().end(), [&](const MacTab& t) { return t.id == tabId; });
    }));
}

} // namespace
} // namespace keldra
