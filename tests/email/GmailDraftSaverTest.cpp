#include "api/APIError.h"
#include "devserver/DevServer.h"
#include "email/GmailDraftSaver.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using Prompt = GmailDraftPrompt;

namespace {

// A seeded email draft of the demo account.
const QString draftAsset = QStringLiteral("asset-demo-email");
const std::string draftPath = "/api/private/mobile/assets/asset-demo-email/gmail-draft";

// Each test starts with its own server state and a saver that has no prompt yet.
class GmailDraftSaverTest : public ::testing::Test {
protected:
    // The prompt a save leaves when the stand-in answers once with this reply.
    Prompt promptFor(int status, const std::string& body, const char* contentType = "application/json")
    {
        // Has to be queued before the save starts, since it replaces the answer to the next
        // matching request.
        backend.server().failNext("POST", draftPath, scriptedReply(status, body, contentType));
        // A new saver per reply, so that a prompt left by an earlier case cannot pass for this
        // one's.
        GmailDraftSaver fresh;
        runTask(fresh.save(backend.client(), draftAsset, {}));
        EXPECT_FALSE(fresh.isSaving());
        // If the save left no prompt, this text stands in and the caller's comparison fails with a
        // readable message instead of reading an empty optional.
        return fresh.prompt().value_or(Prompt::failed(QStringLiteral("no prompt")));
    }

    // Declared before the saver and therefore destroyed after it, so the client outlives the saver
    // that was given it.
    TestBackend backend;
    GmailDraftSaver saver;
};

TEST_F(GmailDraftSaverTest, RefusalsBecomePrompts)
{
    const std::vector<GmailAccountChoice> both{{QStringLiteral("google"), QStringLiteral("demo@keldra.local")},
                                               {QStringLiteral("google/work"), QStringLiteral("demo@acme.io")}};
    // The code picks the prompt, not the status: 409 alone leads to four different kinds here.
    // Codes are matched by exact case, so "Sent" is an unknown code and falls back to the general
    // failure. An unknown code shows the reply's error text if there is one. An account without an
    // id makes the whole reply unreadable, whereas one without an email merely leaves the blocked
    // prompt without an address.
    const struct {
        int status;
        const char* body;
        Prompt prompt;
    } cases[] = {
        {409, R"({"code":"choose_account"})", Prompt::chooseAccount({})},
        {403, R"({"code":"blocked","accounts":[{"id":"w"}]})", Prompt::blocked("Keldra can't make drafts in Gmail yet.", {})},
        {403, R"({"code":"blocked","error":"No drafts.","accounts":[{"id":"w","email":"w@x.io"}]})", Prompt::blocked("No drafts.", "w@x.io")},
        {500, R"({"error":"Something broke."})", Prompt::failed("Something broke.")},
        {409, R"({"code":"later","error":"Later."})", Prompt::failed("Later.")},
        {409, R"({"code":"later"})", Prompt::failed("Gmail couldn't save the draft.")},
        {409, R"({"code":"Sent"})", Prompt::failed("Gmail couldn't save the draft.")},
        {410, R"({"code":"gmail_draft_gone"})", Prompt::of(Prompt::Kind::gone)},
        {403, R"({"code":"disabled"})", Prompt::of(Prompt::Kind::unavailable)},
        {409, R"({"code":"sent"})", Prompt::of(Prompt::Kind::sent)},
        {409, R"({"code":"edited_in_gmail"})", Prompt::of(Prompt::Kind::editedInGmail)},
        // The transport hands on a "message" alone, which is not a reply body.
        {409, R"({"code":"sent","message":"Already sent."})", Prompt::failed("Couldn't reach Keldra. Try again.")},
        {500, "<html>oops</html>", Prompt::failed("Couldn't reach Keldra. Try again.")},
        {409, R"({"code":"choose_account","accounts":[{"email":"a@x.io"}]})", Prompt::failed("Couldn't reach Keldra. Try again.")},
        // A success that does not read as a saved draft.
        {200, R"({"draftId":"d1"})", Prompt::failed("Couldn't reach Keldra. Try again.")},
    };
    for (const auto& c : cases) {
        // promptFor has an expectation of its own; the trace names the reply in that failure too.
        SCOPED_TRACE(c.body);
        EXPECT_EQ(promptFor(c.status, c.body), c.prompt);
    }
    // Handed over as an exception directly, so this case needs no request or signed-out client.
    EXPECT_EQ(GmailDraftSaver::failurePrompt(std::make_exception_ptr(APIError::unauthorized())),
              Prompt::failed("Sign in to continue."));

    // The stand-in's own first answer: two accounts to choose from.
    runTask(saver.save(backend.client(), draftAsset, {}));
    EXPECT_EQ(saver.prompt(), Prompt::chooseAccount(both));
}

TEST_F(GmailDraftSaverTest, AnsweringThePromptSavesAndASecondSaveUpdates)
{
    // Counts notifications over the whole test: one when the account question appears, one when
    // the answered save clears it, and none for the later update, which makes two.
    int promptChanges = 0;
    QObject::connect(&saver, &GmailDraftSaver::promptChanged, [&] { ++promptChanges; });
    runTask(saver.save(backend.client(), draftAsset, {}));
    ASSERT_EQ(saver.prompt()->kind, Prompt::Kind::chooseAccount);
    // The answer names the account; the two flags that would replace a sent draft or overwrite an
    // edited one stay off.
    runTask(saver.save(backend.client(), draftAsset, {QStringLiteral("google"), false, false}));
    EXPECT_EQ(saver.prompt(), std::nullopt);
    ASSERT_TRUE(saver.lastSaved());
    EXPECT_EQ(saver.lastSaved()->providerId, QStringLiteral("google"));
    EXPECT_FALSE(saver.lastSaved()->updated);
    const auto requests = backend.server().requests("POST", draftPath);
    ASSERT_EQ(requests.size(), 2u);
    // Without a chosen account the providerId member is left out altogether, not sent as null or
    // as an empty text.
    EXPECT_EQ(requests[0].body, R"({"replaceSent":false,"overwrite":false})");
    EXPECT_EQ(requests[1].body, R"({"providerId":"google","replaceSent":false,"overwrite":false})");

    ASSERT_TRUE(saver.lastSaved()->webAddress());
    EXPECT_EQ(saver.lastSaved()->webAddress()->host(), QStringLiteral("mail.google.com"));
    runTask(saver.save(backend.client(), draftAsset, {}));
    EXPECT_TRUE(saver.lastSaved()->updated);
    EXPECT_EQ(promptChanges, 2);

    // The same prompt written again notifies nobody.
    saver.setPrompt(Prompt::of(Prompt::Kind::sent));
    saver.setPrompt(Prompt::of(Prompt::Kind::sent));
    EXPECT_EQ(promptChanges, 3);
}

TEST_F(GmailDraftSaverTest, ASaveInFlightAndARefusedIdSendNothing)
{
    // Stands for a save still running. The next call must return before it touches the prompt,
    // which is why a recognisable one is set first.
    saver.setIsSaving(true);
    saver.setPrompt(Prompt::of(Prompt::Kind::gone));
    runTask(saver.save(backend.client(), draftAsset, {}));
    EXPECT_EQ(saver.prompt(), Prompt::of(Prompt::Kind::gone));
    // Must be lowered again, or the saves below would return early as well and prove nothing about
    // their ids.
    saver.setIsSaving(false);

    // An empty id or a dot segment would change which path the address names once it is
    // normalised, so these are refused before a request is made.
    for (const char* id : {"", "..", "."}) {
        runTask(saver.save(backend.client(), QString::fromLatin1(id), {}));
        EXPECT_EQ(saver.prompt(), Prompt::failed("Couldn't reach Keldra. Try again.")) << id;
    }
    // An id holding "/" stays one segment: the stand-in knows no such draft.
    runTask(saver.save(backend.client(), QStringLiteral("../asset-demo-email"), {}));
    EXPECT_EQ(saver.prompt(), Prompt::failed("That draft doesn't exist."));
    // Covers the whole test: neither the save during a running one nor the odd ids reached the
    // seeded draft's path.
    EXPECT_TRUE(backend.server().requests("POST", draftPath).empty());
    EXPECT_FALSE(saver.isSaving());
}

TEST(GmailDraftSavedTest, OnlyWebAddressesOpen)
{
    const struct {
        const char* url;
        bool opens;
    } cases[] = {{"https://mail.google.com/mail/#drafts", true}, {"HTTP://mail.example.com/d", true},
                 {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"mailto:a@x.io", false},
                 {"https://", false}, {"", false}};
    for (const auto& c : cases) {
        const GmailDraftSaved saved{"d", false, false, "google", QString::fromLatin1(c.url)};
        EXPECT_EQ(saved.webAddress().has_value(), c.opens) << c.url;
    }
}

} // namespace
