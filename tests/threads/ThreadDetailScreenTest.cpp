#include "FixedThreadFetcher.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "app/MacViewEnvironment.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/MidRun.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsPlayerState.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/MacThreadDetailSections.h"
#include "threads/views/MacThreadDetailView.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/views/ThreadReportedNoticeView.h"
#include "threads/views/ThreadTimelineSection.h"
#include "threads/views/TimelineRowParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Unfold.h"

#include <sandcell/NextTimeout.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>


#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

constexpr char seededId[] = "thr-seed-0000";
// The new mail the stand-in's Threads show; a local row with another count makes the screen reload.
constexpr qint64 seededNewMail = 1;

// A Thread screen's controller in a real tab of the app state, over the in-process stand-in and a
// real account database.
class ThreadDetailScreenTest : public ::testing::Test {
protected:
    using BodyState = ThreadDetailScreenController::BodyState;

    ThreadDetailScreenTest()
    {
        backend.server().seedDemoShapes();
        ThreadsViewModel::shared(appState).setDatabase(database);
    }

    ~ThreadDetailScreenTest() override
    {
        Appearance::shared().setOverride(std::nullopt);
        MotionPreference::shared().setOverride(std::nullopt);
    }

    ThreadDetailScreenController::ServicesSource services()
    {
        return [this] {
            return std::optional(ThreadDetailScreenController::Services{
                backend.sharedClient(), std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()), database});
        };
    }

    // Opens the Thread in a tab and makes the controller of its screen.
    std::unique_ptr<ThreadDetailScreenController> screen(const QString& threadId)
    {
        const QString tabId = appState.openTab(MacSection::read, threadId, QStringLiteral("Thread"), MacViewHint::default_);
        return std::make_unique<ThreadDetailScreenController>(appState, services(), threadId, tabId,
                                                              appState.tabSession(tabId));
    }

    void writeRow(const QString& id, qint64 newEmailCount)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement upsert(db, R"(INSERT INTO thread (id, subject, summary, createdAt, updatedAt, listSection,
                                            newEmailCount) VALUES (?, 'Local subject', 'Local summary',
                                            '2025-03-05T14:03:07Z', '2025-03-05T14:03:07Z', 'other', ?)
                                            ON CONFLICT(id) DO UPDATE SET newEmailCount = excluded.newEmailCount)");
            upsert.bind(1, id.toStdString());
            upsert.bind(2, static_cast<int64_t>(newEmailCount));
            upsert.exec();
        });
    }

    // Adds `count` drafts of the Thread, "<prefix>-0" onwards, in one transaction.
    void addDrafts(const QString& threadId, const QString& prefix, int count)
    {
        runTask(database->dbQueue()->writeAsync([threadId = threadId.toStdString(), prefix, count](SQLite::Database& db) {
            SQLite::Statement insert(db, R"(INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId)
                                            VALUES (?, 'email', 'Draft', '2025-03-01T10:00:00Z',
                                            '2025-03-01T10:00:00Z', ?))");
            for (int i = 0; i < count; ++i) {
                insert.bind(1, QStringLiteral("%1-%2").arg(prefix).arg(i).toStdString());
                insert.bind(2, threadId);
                insert.exec();
                insert.reset();
            }
        }));
    }

    // The screen's model finished loading and every notice of the writes so far was handled.
    void settle(ThreadDetailScreenController& controller)
    {
        ASSERT_TRUE(waitUntil([&] { return controller.model() && controller.model()->evidenceState().loaded(); }));
        runTask(database->dbQueue()->writeAsync([](SQLite::Database&) {}));
        QCoreApplication::processEvents();
    }

    bool hasRow(const QString& id)
    {
        runTask(database->dbQueue()->writeAsync([](SQLite::Database&) {}));
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT 1 FROM thread WHERE id = ?");
            query.bind(1, id.toStdString());
            return query.executeStep();
        });
    }

    std::size_t detailReads(const QString& id) const
    {
        return backend.server().requests("GET", "/api/private/mobile/threads/" + id.toStdString()).size();
    }

    const MacTab* tab(const QString& id) const
    {
        for (const MacTab& each : appState.tabs()) {
            if (each.id == id)
                return &each;
        }
        return nullptr;
    }

    mutable TestBackend backend;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
        QStringLiteral("thread-screen/") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    AppState appState;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
};

// A known Thread loads into the content and titles its tab; one the backend no longer knows shows
// the failure with the model's sentence and loses its local row.
TEST_F(ThreadDetailScreenTest, LoadsIntoContentOrFailsForAVanishedThread)
{
    struct Case {
        const char* name;
        QString id;
        BodyState end;
        std::optional<QString> failure;
        bool keepsRow;
    };
    const Case cases[] = {
        {"known", seededId, BodyState::loaded, std::nullopt, true},
        {"vanished", QStringLiteral("thr-gone"), BodyState::failed, ThreadDetailViewModel::missingText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRow(c.id, seededNewMail);
        auto controller = screen(c.id);
        EXPECT_EQ(controller->bodyState(), BodyState::loading) << "no model yet";
        controller->appear();
        ASSERT_NE(controller->model(), nullptr);
        EXPECT_EQ(controller->model()->shell().title, "Local subject") << "the first shell is the local row's";
        EXPECT_EQ(controller->bodyState(), BodyState::loading);
        ASSERT_TRUE(waitUntil([&] { return controller->bodyState() != BodyState::loading; }));
        EXPECT_EQ(controller->bodyState(), c.end);
        EXPECT_EQ(controller->failureMessage(), c.failure);
        EXPECT_EQ(hasRow(c.id), c.keepsRow);
        if (c.keepsRow) {
            EXPECT_TRUE(waitUntil([&] { return tab(controller->tabId())->title == controller->model()->shell().title; }))
                << "the tab takes the loaded title";
        }
        controller->disappear();
    }
}

// A link or a notification opens the Thread again with the placeholder title; the tab that shows it
// is reused without a load, and still reads the subject.
TEST_F(ThreadDetailScreenTest, ATabOpenedAgainKeepsTheSubject)
{
    auto controller = screen(QString::fromLatin1(seededId));
    controller->appear();
    settle(*controller);
    const QString subject = controller->model()->shell().title;
    ASSERT_TRUE(waitUntil([&] { return tab(controller->tabId())->title == subject; }));
    const std::size_t reads = detailReads(QString::fromLatin1(seededId));

    EXPECT_EQ(appState.openTab(MacSection::read, QString::fromLatin1(seededId), QStringLiteral("Thread"),
                               MacViewHint::default_),
              controller->tabId());
    EXPECT_EQ(tab(controller->tabId())->title, subject);
    EXPECT_EQ(detailReads(QString::fromLatin1(seededId)), reads);
    controller->disappear();
}

// Back on a Thread the tab keeps: the content shows at once and a quiet reload runs behind it.
TEST_F(ThreadDetailScreenTest, AKeptModelShowsAtOnceAndReloadsQuietly)
{
    writeRow(seededId, seededNewMail);
    auto first = screen(seededId);
    first->appear();
    ASSERT_TRUE(waitUntil([&] { return first->bodyState() == BodyState::loaded; }));
    const std::shared_ptr<MacTabSession> session = first->session();
    first.reset();

    ThreadDetailScreenController again(appState, services(), seededId, session->tabId(), session);
    EXPECT_EQ(again.bodyState(), BodyState::loaded) << "before anything is read";
    int loadingStates = 0;
    QObject::connect(again.model(), &ThreadDetailViewModel::evidenceStateChanged, [&] {
        loadingStates += again.model()->evidenceState().isLoading() ? 1 : 0;
    });
    again.appear();
    ASSERT_TRUE(waitUntil([&] { return detailReads(seededId) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return again.model()->evidenceState().loaded() != nullptr; }));
    EXPECT_EQ(loadingStates, 0);
    EXPECT_EQ(again.bodyState(), BodyState::loaded);
}

// Going away during the first load stops it: its reply is dropped and the next visit loads anew.
TEST_F(ThreadDetailScreenTest, DisappearingStopsTheLoadInFlight)
{
    writeRow(seededId, seededNewMail);
    auto controller = screen(seededId);
    controller->appear();
    ThreadDetailViewModel& model = *controller->model();
    const int started = model.loadGeneration();
    controller->disappear();
    EXPECT_GT(model.loadGeneration(), started);
    ASSERT_TRUE(waitUntil([&] { return detailReads(seededId) == 1; }));
    // A read of the probe queues behind the dropped reply.
    ThreadDetailViewModel probe(seededId, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
    runTask(probe.load(false));
    EXPECT_FALSE(model.lastResponse().has_value());
    EXPECT_EQ(controller->bodyState(), BodyState::loading);

    controller->appear();
    ASSERT_TRUE(waitUntil([&] { return controller->bodyState() == BodyState::loaded; }));
}

// A screen closed, or a model its tab dropped, during the load is left alone when the reply comes:
// the tab keeps its title and the Thread its row.
TEST_F(ThreadDetailScreenTest, AClosedScreenOrDroppedModelIsNotTouchedAfterTheLoad)
{
    struct Case {
        const char* name;
        QString id;
        std::function<void(std::unique_ptr<ThreadDetailScreenController>&)> leave;
        bool readGoesOn; // a dropped model's read is aborted, possibly before the server saw it
    };
    const Case cases[] = {
        {"screen closed", "thr-seed-0001",
         [](std::unique_ptr<ThreadDetailScreenController>& controller) { controller.reset(); }, true},
        {"model dropped", "thr-seed-0002",
         [](std::unique_ptr<ThreadDetailScreenController>& controller) {
             controller->session()->state<ThreadTabState>().releaseViewModels();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRow(c.id, seededNewMail);
        auto controller = screen(c.id);
        const QString tabId = controller->tabId();
        controller->appear();
        c.leave(controller);
        if (c.readGoesOn) {
            ASSERT_TRUE(waitUntil([&] { return detailReads(c.id) == 1; }));
        }
        // A read of the probe queues behind the reply.
        ThreadDetailViewModel probe(c.id, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
        runTask(probe.load(false));
        EXPECT_EQ(tab(tabId)->title, "Thread");
        EXPECT_TRUE(hasRow(c.id));
    }
}

// Sync changing the row's new-mail count reloads quietly once; a count the model already shows
// reloads nothing.
TEST_F(ThreadDetailScreenTest, ANewEmailCountThatDiffersReloadsQuietlyOnce)
{
    writeRow(seededId, seededNewMail);
    auto controller = screen(seededId);
    controller->appear();
    ASSERT_TRUE(waitUntil([&] { return controller->model()->evidenceState().loaded() != nullptr; }));
    ThreadDetailViewModel& model = *controller->model();
    ASSERT_EQ(static_cast<qint64>(model.newIncomingMessages().size()), seededNewMail);

    // A read of the probe queues behind the delivery of the row's count to the screen.
    ThreadDetailViewModel probe(seededId, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
    runTask(probe.load(false));
    ASSERT_EQ(detailReads(seededId), 2u) << "the first load and the probe: the equal count reloaded nothing";

    ASSERT_TRUE(backend.server().addThreadMail(seededId, "Budget", "New numbers"));
    int loadingStates = 0;
    QObject::connect(&model, &ThreadDetailViewModel::evidenceStateChanged,
                     [&] { loadingStates += model.evidenceState().isLoading() ? 1 : 0; });
    writeRow(seededId, seededNewMail + 1);
    ASSERT_TRUE(waitUntil([&] { return model.newIncomingMessages().size() == seededNewMail + 1; }));
    ASSERT_TRUE(waitUntil([&] { return model.evidenceState().loaded() != nullptr; }));
    runTask(probe.load(false));
    EXPECT_EQ(detailReads(seededId), 4u) << "one reload and the second probe";
    EXPECT_EQ(loadingStates, 0) << "the content stayed";
}

// The screen follows the Thread's drafts in the local database: only its own, of known kinds and
// not deleted, newest first, each with its list state; a change arrives as a new list.
TEST_F(ThreadDetailScreenTest, TheDraftsFollowTheLocalDatabase)
{
    const auto addDraft = [&](const char* id, const char* threadId, const char* type, const char* updatedAt,
                              std::optional<const char*> state, bool deleted = false) {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, R"(INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId,
                                            draftState, deletedAt) VALUES (?, ?, 'Draft', ?, ?, ?, ?, ?))");
            insert.bind(1, id);
            insert.bind(2, type);
            insert.bind(3, updatedAt);
            insert.bind(4, updatedAt);
            insert.bind(5, threadId);
            state ? insert.bind(6, *state) : insert.bind(6);
            deleted ? insert.bind(7, updatedAt) : insert.bind(7);
            insert.exec();
        });
    };
    addDraft("d-old", seededId, "email", "2025-03-01T10:00:00Z", "sent_edited");
    addDraft("d-new", seededId, "document", "2025-03-02T10:00:00Z", "outdated");
    addDraft("d-other", "thr-other", "email", "2025-03-03T10:00:00Z", std::nullopt);
    addDraft("d-gone", seededId, "email", "2025-03-04T10:00:00Z", std::nullopt, true);
    addDraft("d-unknown", seededId, "hologram", "2025-03-05T10:00:00Z", std::nullopt);

    auto controller = screen(seededId);
    controller->appear();
    const auto listed = [&] {
        QStringList ids;
        for (const ActionDraft& draft : controller->drafts())
            ids << draft.id;
        return ids;
    };
    ASSERT_TRUE(waitUntil([&] { return listed() == QStringList{"d-new", "d-old"}; }));
    const ActionDraft& fresh = controller->drafts().front();
    EXPECT_EQ(fresh.listState, DraftListState::active);
    EXPECT_TRUE(fresh.mayBeOutOfDate);
    const ActionDraft& sent = controller->drafts().back();
    EXPECT_EQ(sent.listState, DraftListState::sent);
    EXPECT_TRUE(sent.editedInGmail);

    database->dbQueue()->write([](SQLite::Database& db) { db.exec("UPDATE asset SET draftState = 'archived' WHERE id = 'd-new'"); });
    ASSERT_TRUE(waitUntil([&] { return controller->drafts().front().listState == DraftListState::archived; }));
    controller->disappear();
    EXPECT_EQ(listed(), (QStringList{"d-new", "d-old"})) << "kept while away";
}

// The drafts observation reads again only for commits to the drafts' table, and at most once for
// each commit however many rows it changes.
TEST_F(ThreadDetailScreenTest, TheDraftsReadAgainOnlyForCommitsToTheirTable)
{
    writeRow(seededId, seededNewMail);
    addDrafts(seededId, QStringLiteral("first"), 1);
    auto controller = screen(seededId);
    controller->appear();
    ASSERT_TRUE(waitUntil([&] { return controller->drafts().size() == 1; }));
    settle(*controller);
    DatabasePool& pool = *database->dbQueue();
    const std::uint64_t settled = pool.observationReads();

    runTask(pool.writeAsync([](SQLite::Database& db) {
        db.exec(R"(INSERT INTO workspace (id, name, createdAt, updatedAt)
                   VALUES ('ws-1', 'Elsewhere', '2025-03-01T10:00:00Z', '2025-03-01T10:00:00Z'))");
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pool.observationReads(), settled) << "a write to another table";

    constexpr int commits = 5;
    for (int commit = 0; commit < commits; ++commit)
        addDrafts(seededId, QStringLiteral("burst%1").arg(commit), 20);
    ASSERT_TRUE(waitUntil([&] { return controller->drafts().size() == 1 + commits * 20; }));
    settle(*controller);
    EXPECT_GE(pool.observationReads(), settled + 1);
    EXPECT_LE(pool.observationReads(), settled + commits) << "at most one read for each commit";
    controller->disappear();
}

// The observations follow the account's database while the screen is shown: one opened after the
// screen appeared starts them (the drafts show, a differing new-mail count reloads quietly), and
// one closed ends them and empties the drafts.
TEST_F(ThreadDetailScreenTest, TheObservationsFollowTheDatabaseOpeningAndClosing)
{
    writeRow(seededId, seededNewMail + 1);
    addDrafts(seededId, QStringLiteral("kept"), 2);
    std::shared_ptr<AppDatabase> opened;
    const QString tabId = appState.openTab(MacSection::read, seededId, QStringLiteral("Thread"), MacViewHint::default_);
    const auto services = [&] {
        return std::optional(ThreadDetailScreenController::Services{
            backend.sharedClient(), std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()), opened});
    };
    ThreadDetailScreenController controller(appState, services, seededId, tabId, appState.tabSession(tabId));
    controller.appear();
    ASSERT_TRUE(waitUntil([&] { return controller.model() && controller.model()->evidenceState().loaded(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.drafts().empty()) << "no database yet";
    EXPECT_EQ(detailReads(seededId), 1u);

    opened = database;
    controller.servicesChanged();
    ASSERT_TRUE(waitUntil([&] { return controller.drafts().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return detailReads(seededId) == 2; })) << "the row's count differs: a quiet reload";

    opened = nullptr;
    controller.servicesChanged();
    EXPECT_TRUE(controller.drafts().empty()) << "the closed database's drafts are gone";
    const std::uint64_t reads = database->dbQueue()->observationReads();
    addDrafts(seededId, QStringLiteral("later"), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(database->dbQueue()->observationReads(), reads) << "nothing follows a closed database";
    controller.disappear();
}

// A briefing asked for this Thread is taken up by its screen once loaded, and plays only when its
// speech is ready; one asked for another Thread stays waiting for that one.
TEST_F(ThreadDetailScreenTest, APendingBriefingIsTakenUpOnlyByItsThread)
{
    struct Case {
        const char* name;
        QString pending;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {"this Thread, speech not ready", seededId, std::nullopt},
        {"another Thread", QStringLiteral("thr-seed-0003"), QStringLiteral("thr-seed-0003")},
    };
    writeRow(seededId, seededNewMail);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appState.account().setPendingBriefingThreadId(c.pending);
        auto controller = screen(seededId);
        controller->appear();
        ASSERT_TRUE(waitUntil([&] { return controller->playerState().tracks().size() == 1; }));
        EXPECT_EQ(controller->playerState().tracks().front().id, seededId);
        EXPECT_EQ(appState.account().pendingBriefingThreadId(), c.after);
        EXPECT_FALSE(controller->playerState().isPlaying());
        controller->disappear();
    }
}

// Stepping to a neighbour is instant: its model is kept and loaded before it is opened.
TEST_F(ThreadDetailScreenTest, TheNeighboursArePrefetchedIntoTheTab)
{
    ThreadTrack previous, current, next;
    previous.id = "thr-seed-0001";
    current.id = seededId;
    next.id = "thr-seed-0002";
    ThreadsViewModel::shared(appState).setThreads({previous, current, next});
    auto controller = screen(seededId);
    EXPECT_EQ(controller->threadNeighbours(), (MacThreadNeighbors{previous.id, next.id}));
    controller->appear();
    ThreadTabState& kept = controller->session()->state<ThreadTabState>();
    ASSERT_TRUE(waitUntil([&] {
        const auto model = kept.viewModel(previous.id);
        return model && model->lastResponse();
    }));
    ASSERT_NE(kept.viewModel(next.id), nullptr);
    EXPECT_EQ(kept.viewModels().size(), 3);
}

TEST_F(ThreadDetailScreenTest, TheScreenShowsEachLoadState)
{
    struct Case {
        const char* name;
        QString id;
        bool loads;
        const char* body;
    };
    const Case cases[] = {
        {"loading", seededId, false, "thread-skeleton"},
        {"failed", QStringLiteral("thr-gone"), true, "thread-failure"},
        {"loaded", seededId, true, "thread-content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacThreadDetailView view(defaults, screen(c.id));
        view.resize(1000, 700);
        if (c.loads) {
            view.show();
            ASSERT_TRUE(waitUntil([&] {
                return view.controller().bodyState() != BodyState::loading
                       && view.controller().model()->evidenceState().isLoading() == false;
            }));
        }
        EXPECT_EQ(view.currentBody()->objectName(), c.body);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            // Sections rebuilt by the last change show and lay out on the next turn of the event loop.
            QCoreApplication::processEvents();
            saveScreenshot(view, QStringLiteral("thread-screen-") + c.name + (dark ? "-dark" : "-light"));
        }
    }
}

// Sections other views supply land in the column in the screen's order around the screen's own
// (recap, status card), and the sidebar beside it only while it is open.
TEST_F(ThreadDetailScreenTest, SuppliedSectionsTakeTheirPlaces)
{
    using Section = MacThreadDetailView::Section;
    writeRow(seededId, seededNewMail);
    MacThreadDetailView view(defaults, screen(seededId));
    const Section inColumn[] = {Section::title,   Section::transcriptLinks, Section::timeline,
                                Section::newEmail, Section::actions,        Section::workNotice,
                                Section::work,     Section::drafts};
    for (const Section section : inColumn) {
        auto* placed = new QWidget;
        placed->setFixedHeight(20);
        view.setSection(section, placed);
    }
    view.setSection(Section::sidebar, new QWidget);
    view.resize(1000, 1400);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.currentBody()->objectName() == "thread-content"; }));
    QCoreApplication::processEvents();
    int above = -1;
    for (const Section section : inColumn) {
        const QWidget* placed = view.sectionWidget(section);
        ASSERT_NE(placed, nullptr);
        const int top = placed->mapTo(&view, QPoint()).y();
        EXPECT_GT(top, above) << static_cast<int>(section);
        above = top;
    }
    const auto* title = view.sectionWidget(Section::title);
    EXPECT_LT(title->mapTo(&view, QPoint()).y(), view.findChild<QWidget*>("thread-recap")->mapTo(&view, QPoint()).y());
    // The recap reads in the serif at 15 points, not the Markdown body's own size.
    const auto* recap = view.findChild<MarkdownText*>("thread-recap-text");
    ASSERT_NE(recap, nullptr);
    EXPECT_EQ(recap->font(), Fonts::named(QStringLiteral("Charter-Roman"), 15));
    EXPECT_GT(view.sectionWidget(Section::actions)->mapTo(&view, QPoint()).y(),
              view.findChild<QWidget*>("thread-status-slot")->mapTo(&view, QPoint()).y());

    EXPECT_TRUE(view.sectionWidget(Section::sidebar)->isVisibleTo(&view));
    view.setSidebarOpen(false);
    EXPECT_TRUE(waitUntil([&] { return !view.sectionWidget(Section::sidebar)->isVisibleTo(&view); }));
    view.setSection(Section::timeline, nullptr);
    EXPECT_EQ(view.sectionWidget(Section::timeline), nullptr);
}

// Where the loaded screen's parts sit and how its recap is coloured, in both appearances.
TEST_F(ThreadDetailScreenTest, TheLoadedScreenLooksAsDrawnInBothAppearances)
{
    using Section = MacThreadDetailView::Section;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacThreadDetailView view(defaults, screen(seededId));
    new MacThreadDetailSections(view, MacViewEnvironment{appState, auth, defaults});
    view.resize(1200, 1600);
    view.show();
    view.setSidebarOpen(true);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>("thread-view-transcript") != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>("thread-new-email-row") != nullptr; }));
    const auto top = [&](const QWidget& widget) { return widget.mapTo(&view, QPoint()).y(); };
    const auto bottom = [&](const QWidget& widget) { return widget.mapTo(&view, QPoint(0, widget.height())).y(); };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        QCoreApplication::processEvents();

        // The toolbar row alone pads its controls, 16 points each side.
        const auto* row = view.findChild<QWidget*>("thread-toolbar-row");
        const auto* compose = view.findChild<QWidget*>("thread-compose");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(compose, nullptr);
        int controlsEnd = 0;
        for (const auto* control : row->findChildren<QAbstractButton*>())
            if (control->isVisibleTo(row))
                controlsEnd = std::max(controlsEnd, control->mapTo(row, QPoint(control->width(), 0)).x());
        EXPECT_EQ(compose->mapTo(row, QPoint()).x(), 16);
        EXPECT_EQ(row->width() - controlsEnd, 16);

        // "View Transcript" is a section of its own, the column's 16 points under the title block.
        const auto* transcript = view.findChild<QWidget*>("thread-view-transcript");
        EXPECT_EQ(top(*transcript) - bottom(*view.sectionWidget(Section::title)), 16);

        // The recap reads in the primary ink.
        const auto* recap = view.findChild<MarkdownText*>("thread-recap-text");
        ASSERT_NE(recap, nullptr);
        EXPECT_EQ(recap->palette().color(QPalette::Text).name(), Palette::ink().name());

        // The unread mail's dot stands 8 points clear of its card.
        auto* mail = view.findChild<QWidget*>("thread-new-email-row");
        const QImage picture = mail->grab().toImage();
        constexpr int dotSide = 8;
        const int dotMiddle = 6 + dotSide / 2;
        // Nothing is drawn over the row's top edge between the dot's column and the card.
        const QRgb background = picture.pixel(dotSide + 4, 0);
        EXPECT_NE(picture.pixel(dotSide - 1, dotMiddle), background) << "the dot";
        for (int x = dotSide; x < dotSide + 8; ++x)
            EXPECT_EQ(picture.pixel(x, dotMiddle), background) << "the gap at " << x;
        // Below its rounded corner, the card's outline stands straight.
        EXPECT_NE(picture.pixel(dotSide + 8, 24), background) << "the card's edge";
        EXPECT_EQ(picture.pixel(dotSide + 7, 24), background) << "before the card";

        // The sidebar's content fits: no scroll bar stands beside it.
        const auto* sidebar = view.findChild<MacThreadInfoSidebar*>();
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sidebar->isVisibleTo(&view); }));
        EXPECT_FALSE(sidebar->verticalScrollBar()->isVisibleTo(&view));
    }
}

// The sidebar and its divider slide in from the trailing edge as they fade in, and back out, over
// a fifth of a second; a close cut short by an open ends open, and less motion moves at once.
TEST_F(ThreadDetailScreenTest, TheSidebarSlidesAndFadesInAndOut)
{
    using Section = MacThreadDetailView::Section;
    writeRow(seededId, seededNewMail);
    MacThreadDetailView view(defaults, screen(seededId));
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(280);
    view.setSection(Section::sidebar, sidebar);
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.currentBody()->objectName() == "thread-content"; }));
    auto* panel = view.findChild<QWidget*>(QStringLiteral("thread-sidebar-panel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->width() > 280; }));
    const int full = panel->width();
    const auto width = [&] { return qreal(unfold::shownExtent(panel, Qt::Horizontal)); };
    const auto opacity = [&] { return unfold::shownOpacity(panel); };
    const auto moving = [&] { return unfold::moving(panel); };

    view.setSidebarOpen(false);
    EXPECT_TRUE(moving());
    EXPECT_TRUE(seenBetween(width, 0, full, moving)) << "it slides out";
    EXPECT_TRUE(panel->isHidden());

    view.setSidebarOpen(true);
    EXPECT_TRUE(seenBetween(opacity, 0, 1, moving)) << "it fades in as it slides";
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(waitUntil([&] { return panel->width() == full; }));

    view.setSidebarOpen(false);
    ASSERT_TRUE(waitUntil([&] { return width() < full; }));
    view.setSidebarOpen(true);
    ASSERT_TRUE(waitUntil([&] { return !moving(); }));
    EXPECT_FALSE(panel->isHidden()) << "the newer open wins";
    ASSERT_TRUE(waitUntil([&] { return panel->width() == full; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChild<QWidget*>("unfold-stand-in"), nullptr) << "no stand-in is left";

    MotionPreference::shared().setOverride(true);
    view.setSidebarOpen(false);
    EXPECT_TRUE(panel->isHidden());
    view.setSidebarOpen(true);
    EXPECT_FALSE(moving());
    EXPECT_FALSE(panel->isHidden());
}

// An evidence chip of the status card opens the folded timeline, brings the row that shows its
// entry to the middle and highlights it for two seconds; a second chip within them starts them anew.
TEST_F(ThreadDetailScreenTest, AnEvidenceChipRevealsItsEntryWithAShortHighlight)
{
    using Section = MacThreadDetailView::Section;
    using namespace std::chrono_literals;
    writeRow(seededId, seededNewMail);
    MacThreadDetailView view(defaults, screen(seededId));
    ThreadDetailScreenController& controller = view.controller();
    ManualSleep time;
    controller.setSleep(time.sleeper());
    view.resize(900, 420);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return controller.model() && controller.model()->evidenceState().loaded(); }));
    auto* timeline = new ThreadTimelineSection(controller.model(), {});
    QObject::connect(&controller, &ThreadDetailScreenController::foldsChanged, timeline,
                     [&] { timeline->setOpen(controller.folds().isOpen(ThreadTimelineSection::foldKey)); });
    view.setSection(Section::timeline, timeline);
    // Sections above and below, taller than the screen, leave the timeline out of view.
    for (const Section filler : {Section::title, Section::drafts}) {
        auto* tall = new QWidget;
        tall->setFixedHeight(800);
        view.setSection(filler, tall);
    }
    controller.toggleFold(ThreadTimelineSection::foldKey);
    ASSERT_FALSE(timeline->isOpen());
    QCoreApplication::processEvents();

    // The card redraws its chips when the folds change: find the chip afresh for every click.
    const auto chip = [&] { return view.findChild<QAbstractButton*>(QStringLiteral("thread-evidence-chip")); };
    ASSERT_NE(chip(), nullptr);
    const QString entryId = chip()->property("entryId").toString();
    const auto& rowIds = controller.model()->evidenceState().loaded()->rowIdByEntryId;
    const QString rowId = rowIds.contains(entryId) ? rowIds.at(entryId) : entryId;
    const auto highlighted = [&] {
        std::vector<QWidget*> rows;
        for (QWidget* row : timeline->rowViews()) {
            // Work rows draw their own cards, which are never highlighted.
            const auto* card = row->findChild<TimelineCard*>();
            if (card && card->isHighlighted())
                rows.push_back(row);
        }
        return rows;
    };
    const auto centred = [&](QWidget* row) {
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("thread-scroll"));
        const int middle = row->mapTo(scroll->viewport(), QPoint(0, row->height() / 2)).y();
        return std::abs(middle - scroll->viewport()->height() / 2) <= 1;
    };

    chip()->click();
    EXPECT_TRUE(timeline->isOpen()) << "the folded timeline opens";
    EXPECT_EQ(controller.highlightedEntryIds(), QSet<QString>{entryId}) << "the entry, not its row";
    QWidget* row = timeline->rowView(rowId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(highlighted(), std::vector<QWidget*>{row});
    EXPECT_TRUE(waitUntil([&] { return centred(row); })) << "the row scrolls to the middle";

    time.advance(1500ms);
    chip()->click();
    time.advance(1500ms);
    EXPECT_EQ(highlighted(), std::vector<QWidget*>{row}) << "the second reveal started the two seconds anew";
    EXPECT_TRUE(timeline->isOpen()) << "a second reveal leaves the timeline open";
    time.advance(500ms);
    EXPECT_TRUE(controller.highlightedEntryIds().isEmpty());
    EXPECT_TRUE(highlighted().empty()) << "the highlight ends after its two seconds";
    EXPECT_FALSE(controller.hasHighlightTask());

    chip()->click();
    view.hide();
    EXPECT_TRUE(controller.highlightedEntryIds().isEmpty()) << "a screen that goes keeps no highlight";
    EXPECT_FALSE(controller.hasHighlightTask());
}

// The failure view reads the model's sentence as plain text and "Retry" loads again.
TEST_F(ThreadDetailScreenTest, RetryLoadsAgainAfterAFailure)
{
    MacThreadDetailView view(defaults, screen(QStringLiteral("thr-gone")));
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.currentBody()->objectName() == "thread-failure"; }));
    auto* message = view.findChild<QLabel*>(QStringLiteral("thread-failure-message"));
    EXPECT_EQ(message->text(), ThreadDetailViewModel::missingText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    auto* retry = view.findChild<QPushButton*>(QStringLiteral("thread-retry"));
    const QImage drawn = retry->grab().toImage();
    bool accentTitle = false;
    for (int y = 0; y < drawn.height() && !accentTitle; ++y) {
        for (int x = 0; x < drawn.width() && !accentTitle; ++x)
            accentTitle = drawn.pixelColor(x, y).rgb() == Palette::accent().rgb();
    }
    EXPECT_TRUE(accentTitle) << "the retry button is tinted with the accent";
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return detailReads(QStringLiteral("thr-gone")) == 2; }));
}

// The status card acts on the kept model: hiding and showing it reach the backend and redraw the card.
TEST_F(ThreadDetailScreenTest, TheStatusCardHidesAndShowsTheStatus)
{
    writeRow(seededId, seededNewMail);
    MacThreadDetailView view(defaults, screen(seededId));
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("thread-status-card")) != nullptr; }));
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("thread-status-refresh")), nullptr);
    const QList<QAction*> items = view.findChildren<QAction*>();
    const auto hide = std::find_if(items.begin(), items.end(), [](QAction* item) { return item->text() == "Hide status"; });
    ASSERT_NE(hide, items.end());
    (*hide)->trigger();
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QAbstractButton*>(QStringLiteral("thread-status-show")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        return !backend.server().requests("POST", "/api/private/mobile/threads/thr-seed-0000/status/dismiss").empty();
    }));
    view.findChild<QAbstractButton*>(QStringLiteral("thread-status-show"))->click();
    ASSERT_TRUE(waitUntil([&] {
        return !backend.server().requests("DELETE", "/api/private/mobile/threads/thr-seed-0000/status/dismiss").empty();
    }));
    ASSERT_TRUE(waitUntil([&] { return !view.controller().model()->statusPresentation()->isDismissed; }));
}

// The serif status note shows only in the action list; the reported notice only for a Thread the
// user reported out of it and not archived, with its note or the fixed sentence.
TEST_F(ThreadDetailScreenTest, StatusNoteAndReportedNoticeFollowThePlacement)
{
    struct Case {
        const char* name;
        ThreadListSection section;
        bool archived;
        ThreadUserStatus status;
        std::optional<QString> note;
        std::optional<QString> statusNote;
        std::optional<QString> reported;
    };
    const QString owed = QStringLiteral("Sent the figures");
    const Case cases[] = {
        {"action with a note", ThreadListSection::action, false, ThreadUserStatus::action, owed, owed, std::nullopt},
        {"reported without a note", ThreadListSection::other, false, ThreadUserStatus::reported, std::nullopt,
         std::nullopt, ThreadDetailViewModel::reportedText},
        {"reported with a note", ThreadListSection::resolved, false, ThreadUserStatus::reported, owed, std::nullopt,
         owed},
        {"reported and archived", ThreadListSection::other, true, ThreadUserStatus::reported, owed, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadDetailResponse reply;
        reply.id = seededId;
        reply.subject = QStringLiteral("Budget");
        reply.listSection = c.section;
        reply.archived = c.archived;
        reply.userStatus = c.status;
        reply.userStatusNote = c.note;
        auto controller = screen(seededId);
        auto model = std::make_shared<ThreadDetailViewModel>(seededId, ThreadDetailViewModel::Shell{},
                                                             std::make_shared<FixedThreadFetcher>(reply));
        controller->session()->state<ThreadTabState>().keepViewModel(model);
        runTask(model->load(true));
        MacThreadDetailView view(defaults, std::move(controller));
        auto* note = view.findChild<QLabel*>(QStringLiteral("thread-status-note"));
        auto* notice = view.findChild<ThreadReportedNoticeView*>(QStringLiteral("thread-reported"));
        EXPECT_EQ(note->isVisibleTo(&view) ? std::optional(note->text()) : std::nullopt, c.statusNote);
        const auto* noticeNote = notice->findChild<QLabel*>(QStringLiteral("thread-reported-note"));
        EXPECT_EQ(notice->isVisibleTo(&view) ? std::optional(noticeNote->text()) : std::nullopt, c.reported);
    }
}

// "Still owed" moves the Thread once however often it is pressed while the move runs.
TEST_F(ThreadDetailScreenTest, StillOwedMovesOnceAtATime)
{
    auto controller = screen(seededId);
    int moves = 0;
    QTimer gate;
    gate.setSingleShot(true);
    controller->setMoveLater([&]() -> QCoro::Task<void> {
        ++moves;
        co_await sandcell::NextTimeout(&gate);
    });
    controller->putBack();
    controller->putBack();
    EXPECT_TRUE(controller->isPuttingBack());
    EXPECT_EQ(moves, 1);
    gate.start(0);
    ASSERT_TRUE(waitUntil([&] { return !controller->isPuttingBack(); }));
    controller->putBack();
    EXPECT_EQ(moves, 2) << "a press after the move ended moves again";
}

} // namespace
} // namespace keldra::test
