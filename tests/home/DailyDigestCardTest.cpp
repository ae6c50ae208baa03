/*
 * Drives the home screen's digest card against a test backend and checks what it shows, remembers
 * and opens. The fixture hands the card two callbacks that append to vectors, so a test reads the
 * card's effects from what was opened and what each load brought. Loads start either by showing
 * the card or by running the model's refresh directly. The opened day lives in a defaults file in
 * a temporary folder, which a test can write beforehand to stage an earlier run. The last test
 * covers the actions that open a digest in a tab and record today's.
 */
#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/DigestLink.h"
#include "core/NotificationCenter.h"
#include "providers/PushRegistration.h"
#include "core/Defaults.h"
#include "home/HomeDigestActions.h"
#include "home/views/DailyDigestCard.h"
#include "home/views/MacDigestRow.h"
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"

#include <QAccessible>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string digestPath = "/api/private/cli/v1/digest";

class DailyDigestCardTest : public ::testing::Test {
protected:
    void SetUp() override { backend.server().seedDemoShapes("demo-user"); }

    std::unique_ptr<DailyDigestCard> makeCard()
    {
        // The callbacks capture the fixture, so a card must not outlive the test body that made
        // it.
        return std::make_unique<DailyDigestCard>(
            DailyDigestCardModel::backendLoad(backend.client()),
            [this](const QString& date, bool listen) { opened.emplace_back(date, listen); },
            [this](const std::optional<APIDailyDigest>& digest) { loads.push_back(digest); }, defaults);
    }

    TestBackend backend;
    QTemporaryDir folder;
    // Built from the folder's path, so the folder has to be declared above it; members are
    // initialised in declaration order.
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    std::vector<std::pair<QString, bool>> opened;
    // One entry per reported load, with nullopt for a load that brought no digest.
    std::vector<std::optional<APIDailyDigest>> loads;
};

TEST_F(DailyDigestCardTest, TakesNoRoomUntilADigestLoadsThenOpensItOnAClick)
{
    const auto card = makeCard();
    card->resize(360, 10);
    EXPECT_EQ(card->heightForWidth(360), 0);

    // No refresh is called here: showing the card is what sets its first load going.
    card->show();
    ASSERT_TRUE(waitUntil([&] { return !loads.empty(); }));
    const auto& today = card->model().today();
    ASSERT_TRUE(today);
    EXPECT_EQ(loads.back(), today);
    EXPECT_TRUE(card->model().isUnread());
    EXPECT_GT(card->heightForWidth(360), 60);

    card->resize(360, card->heightForWidth(360));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*card, dark ? QStringLiteral("digest-card-dark")
                                                        : QStringLiteral("digest-card-light"))));
    }
    // The appearance is shared by the whole process, so an override left in place would carry over
    // into later tests.
    Appearance::shared().setOverride(std::nullopt);

    // To assistive technology a button named by its title, described by what it shows.
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(card.get());
    ASSERT_NE(readable, nullptr);
    EXPECT_EQ(readable->role(), QAccessible::Button);
    EXPECT_EQ(readable->text(QAccessible::Name), "Daily digest");
    EXPECT_EQ(readable->text(QAccessible::Description),
              QStringList({today->summaryLine(), today->shortLabel(), MacDigestRow::timeText(*today), "Unread"})
                  .join(QStringLiteral(", ")));

    click(*card, card->rect().center());
    // A plain click asks for the digest without listening, hence the false.
    EXPECT_EQ(opened, (std::vector<std::pair<QString, bool>>{{today->localDate, false}}));
    EXPECT_FALSE(card->model().isUnread());
    EXPECT_FALSE(readable->text(QAccessible::Description).endsWith(QStringLiteral("Unread")));
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.digest.opened")), today->localDate);
}

// The opened mark outlives the run; a failed or empty load keeps the digest shown and says none.
TEST_F(DailyDigestCardTest, RemembersTheOpenedDayAndKeepsTheDigestWhenALoadBringsNone)
{
    // Any day other than the loaded digest's counts as not opened, so an old mark leaves the card
    // unread.
    defaults.setString(QStringLiteral("keldra.digest.opened"), QStringLiteral("2000-01-01"));
    const auto card = makeCard();
    DailyDigestCardModel& model = card->model();
    runTask(model.refresh());
    ASSERT_TRUE(model.today());
    EXPECT_TRUE(model.isUnread());

    // Written behind the model's back: the next refresh has to read the mark again to turn the
    // card read.
    defaults.setString(QStringLiteral("keldra.digest.opened"), model.today()->localDate);
    runTask(model.refresh());
    EXPECT_FALSE(model.isUnread());

    const auto shown = model.today();
    // Two ways to get no digest: a server error, and a successful reply that holds only a reason.
    // Both report nullopt to the load callback while the model keeps the earlier digest.
    const devserver::Fault nothing[] = {
        scriptedReply(500, R"({"error":"down"})"),
        scriptedReply(200, R"({"data":{"reason":"not_generated"}})"),
    };
    for (const devserver::Fault& fault : nothing) {
        backend.server().failNext("GET", digestPath, fault);
        runTask(model.refresh());
        EXPECT_EQ(model.today(), shown);
        EXPECT_EQ(loads.back(), std::nullopt);
    }
}

// Another account's sign-in takes the previous one's digest off the card at once, and a load begun
// before it never brings that digest back.
TEST_F(DailyDigestCardTest, ANewAccountDropsThePreviousDigestAndItsLoadStillOnItsWay)
{
    const auto card = makeCard();
    DailyDigestCardModel& model = card->model();
    runTask(model.refresh());
    ASSERT_TRUE(model.today());

    backend.server().failNext("GET", digestPath, devserver::Fault{.delay = std::chrono::milliseconds(300)});
    // A QCoro task starts running when it is called, not when it is awaited, so this load is
    // already under way when the card reloads on the next line.
    QCoro::Task<void> late = model.refresh();
    card->reload();
    EXPECT_EQ(model.today(), std::nullopt);
    EXPECT_EQ(card->heightForWidth(360), 0);
    runTask(std::move(late));
    EXPECT_EQ(model.today(), std::nullopt) << "the previous account's load lands nowhere";

    card->show();
    ASSERT_TRUE(waitUntil([&] { return model.today().has_value(); })) << "the new account's digest loads";
}

// Requests from links wait until a digest has loaded; the latest one is opened, once.
TEST_F(DailyDigestCardTest, OpensThePendingLinkOnceADigestHasLoaded)
{
    const auto card = makeCard();
    DailyDigestCardModel& model = card->model();
    const auto post = [](const char* date, bool listen) {
        // The notification carries only its name, so the date and the listen flag must be stored
        // before it is posted.
        DigestLink::setPending({QString::fromLatin1(date), listen});
        NotificationCenter::shared().post(QString::fromLatin1(DigestLink::requested));
    };
    post("2024-03-03", false);
    post("2024-03-04", true);
    EXPECT_TRUE(opened.empty()) << "no digest is loaded yet";
    backend.server().failNext("GET", digestPath, scriptedReply(500, R"({"error":"down"})"));
    runTask(model.refresh());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(DigestLink::pending()) << "a failed load leaves the request pending";

    // Reset because the registration is a shared object; otherwise a true left by something
    // earlier would satisfy the check below.
    PushRegistration::shared().asked = false;
    runTask(model.refresh());
    EXPECT_EQ(opened, (std::vector<std::pair<QString, bool>>{{"2024-03-04", true}}));
    EXPECT_FALSE(DigestLink::pending());
    EXPECT_TRUE(PushRegistration::shared().asked) << "permission is asked after the first digest";
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.digest.opened")), "2024-03-04");
    // The mark now holds 2024-03-04, which is not the loaded digest's day, so today's digest still
    // counts as unread.
    EXPECT_TRUE(model.isUnread()) << "another day was opened";

    post("2024-03-02", false);
    EXPECT_EQ(opened.back(), (std::pair<QString, bool>{"2024-03-02", false})) << "with a digest loaded it opens at once";
    // A further load must not open the consumed request again, so the count stays at the two opens
    // made so far.
    runTask(model.refresh());
    EXPECT_EQ(opened.size(), 2u);
}

TEST(HomeDigestActionsTest, OpeningShowsTheDigestInTheActiveTabAndKeepsTheListenDate)
{
    AppState state;
    openDigest(state, QStringLiteral("2024-03-05"), true);
    EXPECT_EQ(state.activeTab()->itemId, "digest:2024-03-05");
    EXPECT_EQ(pendingDigestListenDate(), "2024-03-05");
    openDigest(state, QStringLiteral("2024-03-06"), false);
    EXPECT_EQ(state.activeTab()->itemId, "digest:2024-03-06");
    // Opening without listening also clears the date left by an earlier open that did ask to
    // listen.
    EXPECT_EQ(pendingDigestListenDate(), std::nullopt);

    APIDailyDigest digest;
    digest.localDate = QStringLiteral("2024-03-05");
    recordTodayDigest(state.account(), digest);
    EXPECT_EQ(state.account().todayDigestDate(), "2024-03-05");
    EXPECT_TRUE(state.account().todayDigestChecked());
    recordTodayDigest(state.account(), std::nullopt);
    EXPECT_EQ(state.account().todayDigestDate(), std::nullopt);
}

} // namespace
