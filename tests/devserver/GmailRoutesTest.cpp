// The stand-in's Gmail draft saves: which account, the copy noted on the asset's row, and the
// refusals of a copy that Gmail changed, deleted or sent, each until a save answers it.

#include "devserver/DocumentRoutes.h"
#include "devserver/GmailRoutes.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra::devserver;
using nlohmann::ordered_json;

namespace {

constexpr const char* gmailUser = "demo-user";

// The routes over a real store and shape log, called without HTTP.
class GmailRoutesTest : public ::testing::Test {
protected:
    GmailRoutesTest() : store(dataDir.path().toStdString()), shapes(store)
    {
        // The routes are given the fixture's own store, shape log and refusals, so a test can
        // change these directly and see the effect in the next save. Each asset is then put in
        // both the store and the shape log. Its row starts with mail headers and no "gmailDraft",
        // so no copy is known yet.
        addGmailRoutes(router, store, shapes, refusals);
        for (const char* id : {"a1", "a2"}) {
            storeAsset(store, gmailUser, {id, std::nullopt, std::nullopt, "email", "Reply to Dana", "Hi Dana"});
            shapes.upsert(gmailUser, "Asset", {{"id", id}, {"data", R"({"emailHeaders":{"to":"dana@example.com"}})"},
                                          {"deletedAt", std::nullopt}});
        }
    }

    // The reply to a save of the asset with this body.
    std::pair<int, ordered_json> save(const std::string& assetId, const std::string& body)
    {
        const std::string path = "/api/private/mobile/assets/" + assetId + "/gmail-draft";
        const auto match = router.find("POST", path);
        // The handler is called directly below with the user already filled in, so no token is
        // checked on the way. That the route asks for one is checked here instead.
        EXPECT_TRUE(match && match->route->requiresAuth);
        httplib::Request http;
        http.method = "POST";
        http.path = path;
        http.body = body;
        const Reply reply = match->route->handler(RouteRequest{http, match->params, gmailUser});
        return {reply.status, ordered_json::parse(reply.body)};
    }

    // Gives the copy noted on the asset's row, or JSON null if there is none. Each call also
    // checks that the mail headers are still there, since a save that wrote "gmailDraft" by
    // replacing the whole data column would lose them.
    ordered_json gmailDraftOnRow(const std::string& assetId)
    {
        const ShapeLog::Page page = shapes.read({gmailUser, "Asset", std::pair{std::string("id"), assetId}, {}}, -1, 1);
        const ordered_json data = ordered_json::parse(page.operations.front().value.at("data").value());
        EXPECT_EQ(data["emailHeaders"]["to"], "dana@example.com") << "the rest of the data stays";
        return data.value("gmailDraft", ordered_json());
    }

    // The order matters: the store is built on the directory and the shape log on the store. The
    // router comes last and so is destroyed first, before the objects its routes were given.
    QTemporaryDir dataDir;
    Store store;
    ShapeLog shapes;
    GmailDraftScript refusals;
    Router router;
};

// None of these three bodies names an account. They suit a draft whose copy is already on the row,
// and differ in the one flag that may answer a refusal.
constexpr const char* plainSave = R"({"replaceSent":false,"overwrite":false})";
constexpr const char* overwriteSave = R"({"replaceSent":false,"overwrite":true})";
constexpr const char* replaceSave = R"({"replaceSent":true,"overwrite":false})";

TEST_F(GmailRoutesTest, ASavedDraftIsNotedOnItsRowAndUpdatedInPlaceAfterwards)
{
    // Neither the request nor the row says which account to use, so the save is turned down and
    // writes nothing to the row.
    EXPECT_EQ(save("a1", plainSave).second["code"], "choose_account");
    EXPECT_TRUE(gmailDraftOnRow("a1").is_null()) << "nothing saved yet";

    const auto [status, saved] = save("a1", R"({"providerId":"google","replaceSent":false,"overwrite":false})");
    ASSERT_EQ(status, 200);
    EXPECT_FALSE(saved["updated"].get<bool>());
    const ordered_json copy = gmailDraftOnRow("a1");
    EXPECT_EQ(copy["draftId"], saved["draftId"]);
    EXPECT_EQ(copy["url"], saved["url"]);
    EXPECT_EQ(copy["threaded"], false);
    EXPECT_TRUE(copy["savedAt"].is_string());

    // The request is the one refused at the start; it passes now because the row names a copy, and
    // it keeps that copy's draft id.
    const auto [again, updated] = save("a1", plainSave);
    ASSERT_EQ(again, 200) << "the account it was saved in";
    EXPECT_TRUE(updated["updated"].get<bool>());
    EXPECT_EQ(updated["draftId"], saved["draftId"]);

    // A copy the row already names is the one updated, with no account asked.
    shapes.update(gmailUser, "Asset", {{"id", "a2"}, {"data", R"({"emailHeaders":{"to":"dana@example.com"},)"
                                                          R"("gmailDraft":{"draftId":"r-offsite-1"}})"}});
    // No save made this draft: its id was written straight to the row. The save keeps it, so what
    // the row says decides which draft is updated.
    const auto [seeded, kept] = save("a2", plainSave);
    ASSERT_EQ(seeded, 200);
    EXPECT_EQ(kept["draftId"], "r-offsite-1");
    EXPECT_EQ(gmailDraftOnRow("a2")["draftId"], "r-offsite-1");
}

TEST_F(GmailRoutesTest, ARefusalStandsUntilASaveAnswersIt)
{
    struct Case {
        GmailDraftRefusal refusal;
        int status;
        const char* code;
        const char* answer; // none: nothing answers it
    };
    const Case cases[] = {
        {GmailDraftRefusal::editedInGmail, 409, "edited_in_gmail", overwriteSave},
        {GmailDraftRefusal::gone, 410, "gmail_draft_gone", replaceSave},
        {GmailDraftRefusal::sent, 409, "sent", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Naming the account makes this work in the first round, when the row has no copy, as well
        // as in later rounds, when it updates the copy left by the round before.
        ASSERT_EQ(save("a1", R"({"providerId":"google","replaceSent":false,"overwrite":false})").first, 200);
        const ordered_json before = gmailDraftOnRow("a1");
        refuseGmailDraft(refusals, shapes, gmailUser, "a1", c.refusal);
        // Tries the plain save and the one with the wrong flag. For an edited draft that is
        // replaceSave; for one gone or sent it is overwriteSave. The comparison is of pointers,
        // which works because the table holds the same constants. Two tries in a row also show
        // that a refused save does not end the refusal.
        for (const char* unanswered : {plainSave, c.answer == overwriteSave ? replaceSave : overwriteSave}) {
            const auto [status, body] = save("a1", unanswered);
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(body["code"], c.code);
            EXPECT_FALSE(body.contains("message")) << "the client would read that instead of the body";
        }
        // The other asset has no copy, so it gets its own answer and not the code scripted for a1.
        EXPECT_EQ(save("a2", plainSave).second["code"], "choose_account") << "another draft is not refused";
        if (!c.answer) {
            EXPECT_EQ(save("a1", R"({"replaceSent":true,"overwrite":true})").second["code"], c.code) << "sent for good";
            // No save can end this refusal, not even one with both flags set, so it is lifted by
            // hand.
            refusals.clear(gmailUser, "a1");
            continue;
        }
        const auto [status, saved] = save("a1", c.answer);
        ASSERT_EQ(status, 200);
        const bool replaced = c.refusal == GmailDraftRefusal::gone;
        // Overwriting an edited draft updates it and keeps its id. Replacing one that is gone
        // creates another, so "updated" is false and the id differs.
        EXPECT_EQ(saved["updated"].get<bool>(), !replaced);
        EXPECT_EQ(saved["draftId"] != before["draftId"], replaced) << "a new draft takes the place of one gone";
        EXPECT_EQ(gmailDraftOnRow("a1")["draftId"], saved["draftId"]);
        // The mark set when the refusal was scripted must go with the refusal, or the row would
        // still call the draft changed.
        EXPECT_FALSE(gmailDraftOnRow("a1").contains("editedInGmailAt"));
        EXPECT_EQ(save("a1", plainSave).first, 200) << "answered, the refusal is over";
    }
}

TEST_F(GmailRoutesTest, ADraftChangedInGmailIsMarkedSoOnItsRow)
{
    // Comes before any save, so the row has no "gmailDraft" to put a mark in, and none is made up
    // for it.
    refuseGmailDraft(refusals, shapes, gmailUser, "a1", GmailDraftRefusal::editedInGmail);
    EXPECT_TRUE(gmailDraftOnRow("a1").is_null()) << "no copy on the row to mark";
    // No account is named and the row has no copy, yet the save is expected to succeed: a refusal
    // is in force and the overwrite flag answers it. It also puts a copy on the row, which the
    // second refusal can then mark.
    ASSERT_EQ(save("a1", overwriteSave).first, 200);
    refuseGmailDraft(refusals, shapes, gmailUser, "a1", GmailDraftRefusal::editedInGmail);
    EXPECT_TRUE(gmailDraftOnRow("a1")["editedInGmailAt"].is_string());
}

} // namespace
