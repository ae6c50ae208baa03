// The build banner over a real account database fed by shape sync from the stand-in: what each
// build state shows, "Set up Python", "Start Again" over HTTP with its failure, sign-out, and the
// states in light and dark.

#include "notebooks/views/NotebookBuildBanner.h"

#include "SandcellViewFixture.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"
#include "ui/LineLimitedLabel.h"

#include <QLabel>
#include <QPushButton>

#include <atomic>

namespace keldra {
namespace {

using namespace keldra::test;

// Names nb-1, so a test that presses the button of another notebook has to build its own path.
constexpr char startAgainPath[] = "/api/private/mobile/notebooks/nb-1/build/again";

// Connects a banner to an account database through the whole chain: notebook() changes a row on
// the test server, the sync copies it into the database, and the banner observes it there. None of
// this happens at once, so a test waits for the banner after each change before it checks
// anything.
class NotebookBuildBannerTest : public SandcellViewFixture {
protected:
    // The counter gives each test in the process its own database name. The request builder
    // belongs to the backend, so the shared pointer handed to the sync has a deleter that does
    // nothing.
    NotebookBuildBannerTest()
    {
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("build-banner-%1").arg(++folders));
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}),
                          backend.tokens);
        launch();
    }

    // The page goes first and takes its banners with it, so no banner is still observing the
    // database when its pool closes.
    ~NotebookBuildBannerTest() override
    {
        page.reset();
        signOut();
    }

    // The order matters: stop the syncs, wait until they have ended, then close the pool they
    // write to. The destructor calls this again after a test that signed out itself, so a second
    // pass has to be harmless.
    void signOut()
    {
        sync->stopAll();
        sync->waitForStoppedSyncs();
        database->dbQueue()->close();
    }

    // Writes the whole asset row, so a second call with the same id moves that notebook to its
    // next state. An absent summary is stored as null.
    void notebook(const std::string& id, const std::optional<std::string>& summary)
    {
        backend.server().shapeLog().upsert("demo-user", "Asset",
            {{"id", id}, {"assetType", "scientific"}, {"title", "Sales"}, {"isFavorite", "false"},
             {"workSummary", summary}, {"createdAt", "2025-01-08T15:00:00Z"}, {"updatedAt", "2025-01-08T15:00:00Z"},
             {"deletedAt", std::nullopt}});
    }

    // The first call creates the page and its column; later calls stack more banners in the same
    // column. The page owns them, so the reference is good until the page is reset.
    NotebookBuildBanner& show(const QString& id)
    {
        if (!page) {
            page = std::make_unique<QWidget>();
            page->resize(640, 200);
            column = screenshotColumn(*page);
        }
        auto* banner = new NotebookBuildBanner(id, NotebookDependencies{backend.sharedClient(), sync},
                                               &service, page.get());
        column->addWidget(banner);
        page->show();
        return *banner;
    }

    // The banner's text as shown, empty while it shows nothing.
    static QString shownText(const NotebookBuildBanner& banner)
    {
        // Several labels can carry this name, so the one that is visible within the banner counts.
        for (const QLabel* label : banner.findChildren<QLabel*>("build-banner-text"))
            if (label->isVisibleTo(&banner)) {
                // A line-limited label may display a shortened text, so its full text is read
                // instead.
                const auto* limited = qobject_cast<const LineLimitedLabel*>(label);
                return limited ? limited->fullText() : label->text();
            }
        return {};
    }

    // Finds the visible label of that name, or null. Look it up again after a state change rather
    // than keep the pointer, since another label may be the one shown then.
    static QLabel* label(const NotebookBuildBanner& banner, const char* name)
    {
        for (QLabel* found : banner.findChildren<QLabel*>(name))
            if (found->isVisibleTo(&banner))
                return found;
        return nullptr;
    }

    // Works like label(). Null is how the tests see that a button isn't offered.
    static QPushButton* button(const NotebookBuildBanner& banner, const char* name)
    {
        for (QPushButton* found : banner.findChildren<QPushButton*>(name))
            if (found->isVisibleTo(&banner))
                return found;
        return nullptr;
    }

    // Declared first and therefore destroyed last, because the sync holds a bare pointer to its
    // request builder.
    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::unique_ptr<QWidget> page;
    QVBoxLayout* column = nullptr;
};

TEST_F(NotebookBuildBannerTest, EachBuildStateShowsWhatTheBuildIsDoing)
{
    // One summary with the text and buttons it should lead to. An empty text means that the banner
    // shows nothing at all.
    struct Case {
        std::optional<std::string> summary;
        QString text;
        bool setUp;
        bool startAgain;
    };
    // The edge cases are a stopped build without a reason, which gets a general sentence, a reason
    // that isn't a string, which is ignored, and a summary that is done, isn't JSON or is null,
    // which shows nothing.
    const std::vector<Case> cases{
        {R"({"notebookBuild":{"state":"waiting"}})", "Waiting for your computer to run Python", true, false},
        {R"({"notebookBuild":{"state":"running"}})", "Keldra is building this notebook", false, false},
        {R"({"notebookBuild":{"state":"stopped","reason":"The cohort cell failed twice & gave up."}})",
         "The cohort cell failed twice & gave up.", false, true},
        {R"({"notebookBuild":{"state":"stopped"}})", "This build stopped.", false, true},
        {R"({"notebookBuild":{"state":"expired","reason":42}})", "This build waited too long for your computer.", false, true},
        {R"({"notebookBuild":{"state":"done"}})", "", false, false},
        {R"(notebookBuild: waiting)", "", false, false},
        {std::nullopt, "", false, false},
    };
    // One banner runs through all the cases, so each also proves that the buttons and text of the
    // case before it are gone.
    NotebookBuildBanner& banner = show("nb-1");
    for (const Case& item : cases) {
        // Parsed with the banner's own function, to know which build to wait for. The expected
        // text and buttons come from the table, so they are checked independently of it.
        const std::optional<WorkSummary::NotebookBuild> expected =
            NotebookBuildBanner::buildOf(item.summary ? std::optional(QString::fromStdString(*item.summary)) : std::nullopt);
        notebook("nb-1", item.summary);
        const std::string label = item.summary.value_or("NULL");
        ASSERT_TRUE(waitUntil([&] { return banner.build() == expected && shownText(banner).isEmpty() == item.text.isEmpty(); }))
            << label;
        EXPECT_EQ(shownText(banner), item.text) << label;
        EXPECT_EQ(button(banner, "build-banner-set-up") != nullptr, item.setUp) << label;
        EXPECT_EQ(button(banner, "build-banner-start-again") != nullptr, item.startAgain) << label;
        // An empty banner must ask for no height, or it would leave a gap in the page.
        EXPECT_EQ(banner.sizeHint().height() > 0, !item.text.isEmpty()) << label;
    }
}

TEST_F(NotebookBuildBannerTest, SetUpPythonShowsOnlyWhileThisComputerNeedsIt)
{
    notebook("nb-1", R"({"notebookBuild":{"state":"waiting"}})");
    NotebookBuildBanner& banner = show("nb-1");
    ASSERT_TRUE(waitUntil([&] { return button(banner, "build-banner-set-up") != nullptr; }));
    button(banner, "build-banner-set-up")->click();
    // The click leads to the setup asynchronously, so its call is waited for.
    ASSERT_TRUE(waitUntil([&] { return provisioner->ensureCalls == 1; }));
    // Set up now: the button goes.
    EXPECT_TRUE(waitUntil([&] { return button(banner, "build-banner-set-up") == nullptr; }));
    // The synced row still says "waiting", so the text stays although the button has gone.
    EXPECT_EQ(shownText(banner), "Waiting for your computer to run Python");
}

TEST_F(NotebookBuildBannerTest, StartAgainAsksOnceAndTheNewStateArrivesBySync)
{
    notebook("nb-1", R"({"notebookBuild":{"state":"stopped","reason":"Out of memory."}})");
    NotebookBuildBanner& banner = show("nb-1");
    ASSERT_TRUE(waitUntil([&] { return button(banner, "build-banner-start-again") != nullptr; }));
    QPushButton* again = button(banner, "build-banner-start-again");
    again->click();
    // Set within the click itself, before any reply can arrive.
    ASSERT_TRUE(banner.starting());
    // Disabled while the request is under way, so a second press sends nothing.
    QPushButton* pending = button(banner, "build-banner-start-again");
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->isEnabled());
    // Qt ignores a click on a disabled button; the request count at the end confirms that nothing
    // more was sent.
    pending->click();
    // The text changes once the server's updated row has come back through the sync, so this
    // covers the reply and the sync together.
    ASSERT_TRUE(waitUntil([&] { return shownText(banner) == "Waiting for your computer to run Python"; }));
    EXPECT_FALSE(banner.starting());
    EXPECT_EQ(backend.server().requests("POST", startAgainPath).size(), 1u);
    EXPECT_EQ(backend.server().requests("POST", startAgainPath).front().body, "{}");
}

TEST_F(NotebookBuildBannerTest, AFailedStartAgainSaysSoAndCanBeTriedAgain)
{
    notebook("nb-1", R"({"notebookBuild":{"state":"expired"}})");
    NotebookBuildBanner& banner = show("nb-1");
    ASSERT_TRUE(waitUntil([&] { return button(banner, "build-banner-start-again") != nullptr; }));
    // The second reply has status 200 but a list as its body. It counts as a failure just like the
    // 500.
    for (const devserver::Fault& fault : {scriptedReply(500, R"({"message":"down"})"), scriptedReply(200, "[]")}) {
        // The fault applies to the next request alone, so it is set anew before each press.
        backend.server().failNext("POST", startAgainPath, fault);
        button(banner, "build-banner-start-again")->click();
        // The end of the request is awaited first, since the failure is set when it ends.
        ASSERT_TRUE(waitUntil([&] { return !banner.starting(); }));
        EXPECT_EQ(banner.failed(), NotebookBuildBanner::failedText);
        const QLabel* failed = banner.findChild<QLabel*>("build-banner-failed");
        ASSERT_TRUE(waitUntil([&] { return button(banner, "build-banner-start-again") != nullptr; }));
        EXPECT_TRUE(button(banner, "build-banner-start-again")->isEnabled());
        ASSERT_TRUE(failed);
    }
    // The next press clears the failure while it asks.
    button(banner, "build-banner-start-again")->click();
    EXPECT_FALSE(banner.failed());
    ASSERT_TRUE(waitUntil([&] { return banner.build() && banner.build()->state == WorkSummary::BuildState::waiting; }));
}

// Each item of the stopped row follows the one before it by the row's spacing, the failure too;
// the free width stays after the button.
TEST_F(NotebookBuildBannerTest, TheStoppedRowKeepsItsItemsTogether)
{
    // QRect's right edge is the last pixel inside the widget, hence the extra 1. A label at 0 that
    // is 50 wide has its right edge at 49; a button at 58 then gives 58 - 49 - 1 = 8. Both widgets
    // must share a parent, because geometry is relative to it.
    const auto gapAfter = [](const QWidget& before, const QWidget& after) {
        return after.geometry().left() - before.geometry().right() - 1;
    };
    const std::vector<std::pair<std::string, std::string>> states{
        {"nb-1", R"({"notebookBuild":{"state":"stopped","reason":"Out of memory."}})"},
        {"nb-2", R"({"notebookBuild":{"state":"expired"}})"},
    };
    for (const auto& [id, summary] : states) {
        SCOPED_TRACE(id);
        notebook(id, summary);
        NotebookBuildBanner& banner = show(QString::fromStdString(id));
        ASSERT_TRUE(waitUntil([&] { return button(banner, "build-banner-start-again") != nullptr; }));
        // Positions are meaningful once the layout has run, so pending events are handled before
        // anything is measured.
        settle();
        const QLabel* reason = label(banner, "build-banner-text");
        QPushButton* again = button(banner, "build-banner-start-again");
        ASSERT_TRUE(reason);
        // The label may be no wider than its text, with one pixel for rounding. A stretched label
        // would push the button away even if the spacing were right.
        EXPECT_LE(reason->width(), reason->fontMetrics().horizontalAdvance(reason->text()) + 1);
        EXPECT_EQ(gapAfter(*reason, *again), 8);
        // The page is 640 wide and the texts are short, so a good part of the row must remain free
        // to the right of the button.
        EXPECT_GT(again->parentWidget()->width() - again->geometry().right(), 100);

        backend.server().failNext("POST", "/api/private/mobile/notebooks/" + id + "/build/again",
                                  scriptedReply(500, R"({"message":"down"})"));
        again->click();
        // The failure and the button must both be there, since the button is measured and clicked
        // through fresh lookups.
        ASSERT_TRUE(waitUntil([&] { return banner.failed() && button(banner, "build-banner-start-again"); }));
        settle();
        // Looked up again, because the labels from before the press may no longer be the visible
        // ones.
        const QLabel* shownReason = label(banner, "build-banner-text");
        const QLabel* failed = label(banner, "build-banner-failed");
        ASSERT_TRUE(shownReason && failed);
        // The failure sits between the reason and the button, so the single gap from before
        // becomes two gaps of the same size.
        EXPECT_EQ(gapAfter(*shownReason, *failed), 8);
        EXPECT_EQ(gapAfter(*failed, *button(banner, "build-banner-start-again")), 8);
    }
}

TEST_F(NotebookBuildBannerTest, SignOutEndsTheObservationAndKeepsWhatItShows)
{
    notebook("nb-1", R"({"notebookBuild":{"state":"running"}})");
    NotebookBuildBanner& banner = show("nb-1");
    ASSERT_TRUE(waitUntil([&] { return banner.build().has_value(); }));
    signOut();
    // Gives a late failure of the observation time to arrive, so that the checks below would
    // notice it.
    settle();
    // The observation ended before the pool closed, so it never failed.
    ASSERT_TRUE(banner.build());
    EXPECT_EQ(banner.build()->state, WorkSummary::BuildState::running);
}

TEST_F(NotebookBuildBannerTest, Screenshots)
{
    // All four banners are on the page together, so each state needs a notebook id of its own.
    const std::vector<std::pair<std::string, std::string>> states{
        {"nb-waiting", R"({"notebookBuild":{"state":"waiting"}})"},
        {"nb-running", R"({"notebookBuild":{"state":"running"}})"},
        {"nb-stopped", R"({"notebookBuild":{"state":"stopped","reason":"The build stopped after its cohort cell failed twice. Open the cell to see its error, then start the build again."}})"},
        {"nb-expired", R"({"notebookBuild":{"state":"expired"}})"},
    };
    std::vector<NotebookBuildBanner*> banners;
    for (const auto& [id, summary] : states) {
        notebook(id, summary);
        banners.push_back(&show(QString::fromStdString(id)));
    }
    // The rows arrive one by one, and a picture taken earlier could miss some banners.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(banners.begin(), banners.end(), [](auto* banner) { return !shownText(*banner).isEmpty(); });
    }));
    // Taller than the 200 pixels that show() sets, to hold four banners.
    page->resize(640, 320);
    screenshots(*page, QStringLiteral("notebook-build-banner"));
}

} // namespace
} // namespace keldra
