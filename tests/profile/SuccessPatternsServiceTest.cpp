/*
 * Runs the success-pattern service and its two models against an in-process dev server, checking
 * both the state they show and the requests that reach the server. A call goes from model to
 * service to the shared client, and the reply comes back as an outcome that the model turns into
 * phase, messages and list order. Failures are scripted one reply at a time, after which the
 * server answers from its own state again. Several tests hold a started task before running it to
 * the end, because what the models show between request and reply matters as much as the result.
 */
#include "devserver/DevServer.h"
#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsSettingModel.h"
#include "profile/SuccessPatternsViewModel.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Kind = SuccessPatternOutcomeKind;
using Phase = SuccessPatternsViewModel::Phase;

const std::string base = "/api/private/mobile/profile/success-patterns";

class SuccessPatternsServiceTest : public ::testing::Test {
protected:
    // Declared before the service because members are initialised in declaration order and the
    // service takes its client from here.
    TestBackend backend;
    std::shared_ptr<SuccessPatternsService> service = std::make_shared<SuccessPatternsService>(backend.sharedClient());
};

TEST_F(SuccessPatternsServiceTest, FailuresBecomeTheirOutcomes)
{
    // A 403 means disabled when its payload carries the code feature_disabled; with another code
    // it is a plain failure that keeps the server's message. A 409 is a conflict even with that
    // same code, so status is weighed before code there. Disabled and conflict leave the message
    // empty. The last row is a 200 that still fails, since a patterns list alone does not decode.
    const struct {
        const char* name;
        int status;
        const char* body;
        Kind kind;
        const char* message;
    } cases[] = {
        {"switched off", 403, R"({"code":"feature_disabled","message":"off"})", Kind::disabled, ""},
        {"another refusal", 403, R"({"code":"forbidden","message":"Not yours."})", Kind::failed, "Not yours."},
        {"refusal without a payload", 403, "", Kind::failed, "Something went wrong. Try again."},
        {"conflict, whatever its code", 409, R"({"code":"feature_disabled"})", Kind::conflict, ""},
        {"server message", 500, R"({"message":"Database is resting."})", Kind::failed, "Database is resting."},
        {"unreadable reply", 200, R"({"patterns":[]})", Kind::failed, "Received an unexpected response. Please try again."},
    };
    for (const auto& c : cases) {
        // Queues one scripted reply, which the list call below uses up, so a row cannot affect the
        // next one.
        backend.server().failNext("GET", base, scriptedReply(c.status, c.body));
        const auto outcome = runTask(service->list());
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.message, QString::fromLatin1(c.message)) << c.name;
    }
}

TEST_F(SuccessPatternsServiceTest, APatternIdIsOnePathSegment)
{
    // Without encoding, "a/../settings" would reach the settings with the user's token.
    const auto escaped = runTask(service->detail(QStringLiteral("a/../settings")));
    EXPECT_EQ(escaped.kind, Kind::failed);
    // This text comes from the server, which tells a request that was sent and not matched from an
    // id refused in the client, as further down.
    EXPECT_EQ(escaped.message, QStringLiteral("Not found")) << "the pattern route answered, not the settings";
    EXPECT_TRUE(backend.server().requests("GET", base + "/settings").empty());
    // Empties the record so that the check after the loop sees requests for refused ids alone.
    backend.server().clearRequests();
    // Percent-encoding cannot help with these: dots stay as they are and an empty id leaves no
    // segment, so the address would point at another route. The service refuses them before
    // sending.
    for (const char* refused : {"", ".", ".."}) {
        const auto outcome = runTask(service->review(QString::fromLatin1(refused), {SuccessPatternReview::Kind::keep}, 1));
        EXPECT_EQ(outcome.kind, Kind::failed);
        EXPECT_EQ(outcome.message, QStringLiteral("Something went wrong. Try again."));
    }
    EXPECT_TRUE(backend.server().requests().empty()) << "a refused id sends nothing";
    EXPECT_EQ(runTask(service->detail(QStringLiteral("sp recap"))).kind, Kind::failed);
    // The recorded path is the decoded one, so the encoded space shows up as a space within a
    // single segment.
    EXPECT_EQ(backend.server().requests().back().path, base + "/sp recap");
}

TEST_F(SuccessPatternsServiceTest, TheModelLoadsOrdersAndReviews)
{
    SuccessPatternsViewModel model;
    model.setClient(service);
    runTask(model.load());
    ASSERT_EQ(model.phase(), Phase::ready);
    // Reads the visible patterns anew on each call, so the same helper shows the order before and
    // after a review.
    auto ids = [&] {
        QStringList order;
        for (const auto& pattern : model.visiblePatterns())
            order << pattern.id;
        return order.join(u',');
    };
    EXPECT_EQ(ids(), QStringLiteral("sp-agenda,sp-late,sp-recap")) << "proposed ones last";

    runTask(model.toggleExpanded(QStringLiteral("sp-recap")));
    EXPECT_TRUE(model.details().contains(QStringLiteral("sp-recap")));
    // This press collapses the row and the next expands it again, which is when a second fetch
    // would show.
    runTask(model.toggleExpanded(QStringLiteral("sp-recap")));
    runTask(model.toggleExpanded(QStringLiteral("sp-recap")));
    EXPECT_EQ(backend.server().requests("GET", base + "/sp-recap").size(), 1u) << "a loaded detail is not fetched again";

    // A refinement made of whitespace counts as empty and is dropped before a request is made.
    runTask(model.review(QStringLiteral("sp-recap"), SuccessPatternReview::refine(QStringLiteral(" \n"), QString())));
    EXPECT_TRUE(backend.server().requests("POST", base + "/sp-recap/review").empty());
    // The task runs up to its first wait as soon as it is called, so the row is already busy
    // before runTask takes it over.
    auto keeping = model.review(QStringLiteral("sp-recap"), {SuccessPatternReview::Kind::keep});
    EXPECT_TRUE(model.busy().contains(QStringLiteral("sp-recap")));
    runTask(std::move(keeping));
    EXPECT_FALSE(model.busy().contains(QStringLiteral("sp-recap")));
    EXPECT_EQ(model.messages().at(QStringLiteral("sp-recap")), QStringLiteral("Kept. Your agent will consider it where it fits."));
    EXPECT_EQ(ids(), QStringLiteral("sp-recap,sp-agenda,sp-late")) << "now active, at its list place";
    // The version sent is the one the model loaded, which lets the server notice a review based on
    // older content.
    EXPECT_EQ(backend.server().requests("POST", base + "/sp-recap/review").back().body,
              R"({"action":"keep","expectedVersion":1})");
}

TEST_F(SuccessPatternsServiceTest, AStaleReviewShowsTheLatestVersion)
{
    SuccessPatternsViewModel model;
    model.setClient(service);
    runTask(model.load());
    // Changed elsewhere: the list's version 3 is stale now.
    ASSERT_EQ(runTask(service->review(QStringLiteral("sp-agenda"), {SuccessPatternReview::Kind::rejectRevision}, 3)).kind, Kind::ok);
    // The model still holds version 3 while the direct call above moved the server to 4. The
    // review meets a conflict, and the model answers it by taking in the latest detail.
    runTask(model.review(QStringLiteral("sp-agenda"), {SuccessPatternReview::Kind::acceptRevision}));
    EXPECT_EQ(model.failures().at(QStringLiteral("sp-agenda")),
              QStringLiteral("This pattern changed since you opened it. Here is the latest version."));
    EXPECT_EQ(model.details().at(QStringLiteral("sp-agenda")).summary.version, 4);
    // The list row is refreshed along with the detail; otherwise it would go on offering a
    // revision that was already rejected.
    EXPECT_FALSE(model.list()->patterns.at(1).hasPendingRevision);
}

TEST_F(SuccessPatternsServiceTest, SwitchedOffHidesAndRepliesForAReplacedClientAreDropped)
{
    SuccessPatternsSettingModel setting;
    // With no client set, the call ends without sending and without an error.
    runTask(setting.setEnabled(false));
    EXPECT_TRUE(backend.server().requests("PATCH", base + "/settings").empty()) << "nothing before a load";
    setting.setClient(service);
    runTask(setting.load());
    ASSERT_TRUE(setting.loaded());
    EXPECT_TRUE(setting.enabled());
    // The new value shows before the reply arrives, and the task is kept unfinished so that a
    // second change can meet it.
    auto turningOff = setting.setEnabled(false);
    EXPECT_FALSE(setting.enabled());
    // Ignored while the first save is under way, so the setting ends up off, as the note below
    // confirms.
    runTask(setting.setEnabled(true));
    runTask(std::move(turningOff));
    EXPECT_EQ(backend.server().requests("PATCH", base + "/settings").size(), 1u) << "one save at a time";
    EXPECT_EQ(setting.note(), QStringLiteral("Off. Your patterns and reviews are kept for if you turn it back on."));

    SuccessPatternsViewModel model;
    model.setClient(service);
    runTask(model.load());
    // The server now refuses the list as switched off, and the model turns that into hidden with
    // no list instead of an error.
    EXPECT_EQ(model.phase(), Phase::hidden);
    EXPECT_FALSE(model.list());

    backend.server().failNext("PATCH", base + "/settings", scriptedReply(500, R"({"message":"down"})"));
    runTask(setting.setEnabled(true));
    // The failed save puts back the value from before the press, here off.
    EXPECT_FALSE(setting.enabled());
    EXPECT_EQ(setting.failure(), QStringLiteral("Could not save the setting. Try again."));
    runTask(setting.setEnabled(true));
    runTask(model.load());
    ASSERT_EQ(model.phase(), Phase::ready);

    // Another account's client arrives while a review is on its way.
    auto reviewing = model.review(QStringLiteral("sp-recap"), {SuccessPatternReview::Kind::dismiss});
    // The service object is new even though the backend is the same, so replies are told apart by
    // the client they were asked through. Replacing it also clears the busy mark, which the
    // dropped reply can no longer do.
    model.setClient(std::make_shared<SuccessPatternsService>(backend.sharedClient()));
    runTask(std::move(reviewing));
    EXPECT_FALSE(model.messages().contains(QStringLiteral("sp-recap")));
    EXPECT_FALSE(model.busy().contains(QStringLiteral("sp-recap")));
    EXPECT_EQ(model.list()->patterns.at(0).lifecycle, SuccessPatternLifecycle::proposed);
}

} // namespace
