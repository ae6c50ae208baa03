/*
 * Checks the calendar settings model against an in-process dev server: switches, past-recording
 * linking, disconnecting and the state of a connect flow. Changes to calendars show at once and
 * are then settled by the reply, which either replaces what is shown or, on failure, brings back
 * the earlier state with a message. Started tasks are held and run later to place a second press
 * or a reset between a request and its reply. Colour parsing and the linking note are tested
 * apart, since they need no server.
 */
#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/SettingsEndpoints.h"
#include "devserver/DevServer.h"
#include "providers/CalendarSettingsModel.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string calendarsPath = "/api/private/mobile/calendars";
const std::string settingsPath = "/api/private/mobile/settings";

class CalendarSettingsModelTest : public ::testing::Test {
protected:
    TestBackend backend;
    CalendarSettingsModel model;

    // Uses checked access, so a shorter list than expected throws and fails the test instead of
    // reading past the end.
    const CalendarChoice& calendar(std::size_t account, std::size_t index) const
    {
        return model.accounts().at(account).calendars.at(index);
    }
};

TEST(CalendarChoiceTest, ColourReadsOnlyAHashAndSixHexDigits)
{
    // After the hash come exactly six characters read as one base-16 number, and a leading sign
    // may take one of the six places: "#-00001" gives -1 and "#+0000F" gives 15. A sign further
    // in, a space or an 0x prefix is refused even when the length fits. No value means no usable
    // colour, which differs from 0.
    const struct {
        std::optional<QString> color;
        std::optional<int> value;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("#1A2b3C"), 0x1A2B3C},
        {QStringLiteral("#-00001"), -1},
        {QStringLiteral("#+0000F"), 15},
        {QStringLiteral("#12345"), std::nullopt},
        {QStringLiteral("1A2B3C"), std::nullopt},
        {QStringLiteral("#12G456"), std::nullopt},
        {QStringLiteral("#0x1234"), std::nullopt},
        {QStringLiteral("# 12345"), std::nullopt},
        {QStringLiteral("#1-2345"), std::nullopt},
        {QStringLiteral("#1A2B3C4"), std::nullopt},
    };
    for (const auto& c : cases) {
        CalendarChoice choice;
        choice.color = c.color;
        EXPECT_EQ(choice.colorValue(), c.value) << c.color.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(CalendarSettingsModelTest, ASwitchShowsAtOnceAndTheBackendsAnswerWins)
{
    runTask(model.load(backend.client()));
    ASSERT_TRUE(model.isLoaded());
    ASSERT_EQ(model.accounts().size(), 1u);
    // A copy, so it keeps the state from before the switch while the model's own entry changes.
    const CalendarChoice holidays = calendar(0, 1);
    ASSERT_FALSE(holidays.enabled);
    ASSERT_FALSE(holidays.chosen);

    // Started but not yet finished: the two checks that follow see the model before the reply.
    // Both enabled and chosen are set, as the user has now made a choice for this calendar.
    auto switching = model.setCalendar(holidays, QStringLiteral("google-demo"), true, backend.client());
    EXPECT_TRUE(calendar(0, 1).enabled);
    EXPECT_TRUE(calendar(0, 1).chosen);
    runTask(std::move(switching));
    const auto patches = backend.server().requests("PATCH", calendarsPath);
    ASSERT_EQ(patches.size(), 1u);
    // The name travels with the identifiers, so the server gets it without having to look the
    // calendar up.
    EXPECT_EQ(patches[0].body, R"({"providerId":"google-demo","calendarId":"holidays","enabled":true,"name":"Holidays"})");
    EXPECT_TRUE(calendar(0, 1).enabled);

    // A reply that does not decode puts the earlier list back.
    const auto before = model.accounts();
    // The status is 200, so the failure comes from decoding alone and must be treated like a
    // refused request.
    backend.server().failNext("PATCH", calendarsPath,
        scriptedReply(200, R"({"accounts":[{"providerId":"p","calendars":[{"calendarId":"c","name":"n","owned":true,"enabled":true,"chosen":true}]}]})"));
    runTask(model.setCalendar(calendar(0, 0), QStringLiteral("google-demo"), false, backend.client()));
    // Compares the whole account list, which also catches a partial rollback or accounts taken
    // from the bad reply.
    EXPECT_EQ(model.accounts(), before);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't change that. Try again."));
}

TEST_F(CalendarSettingsModelTest, EachSwitchSendsItsOwnKeyAndTakesTheReply)
{
    runTask(model.setAutoLink(false, backend.client()));
    EXPECT_FALSE(model.autoLink());
    runTask(model.setOtherEvents(false, backend.client()));
    EXPECT_FALSE(model.otherEvents());
    auto patches = backend.server().requests("PATCH", settingsPath);
    ASSERT_EQ(patches.size(), 2u);
    // A body holds just the key being changed, so one switch cannot overwrite the other's value on
    // the server.
    EXPECT_EQ(patches[0].body, R"({"calendarAutoLink":false})");
    EXPECT_EQ(patches[1].body, R"({"calendarOtherEvents":false})");

    // A reply without the key reads as on.
    backend.server().failNext("PATCH", settingsPath, scriptedReply(200, R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":true})"));
    runTask(model.setAutoLink(false, backend.client()));
    // The request asked for off, yet the model shows on: the value comes from the reply, not from
    // what was asked.
    EXPECT_TRUE(model.autoLink());

    backend.server().failNext("PATCH", settingsPath, scriptedReply(500, R"({"message":"down"})"));
    runTask(model.setOtherEvents(true, backend.client()));
    // Off is the value left by the successful save earlier in this test, restored after the failed
    // attempt to turn it on.
    EXPECT_FALSE(model.otherEvents());
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't change that. Try again."));
}

TEST(CalendarBackfillNoteTest, NotesFollowTheReply)
{
    // The reply's fields are the number of recordings, the number of days and whether linking
    // already runs. Missing days read as 30, one recording takes the singular, and 12000 is
    // written without a separator. A running job wins over the count: 5 with true gives the
    // "Already linking" text.
    const struct {
        CalendarBackfillResponse reply;
        const char* note;
    } cases[] = {
        {{1, std::nullopt, std::nullopt}, "Linking 1 recording from the last 30 days. Each memory shows its event once it's found."},
        {{3, 30, false}, "Linking 3 recordings from the last 30 days. Each memory shows its event once it's found."},
        {{12000, 7, std::nullopt}, "Linking 12000 recordings from the last 7 days. Each memory shows its event once it's found."},
        {{0, 14, std::nullopt}, "No recordings from the last 14 days need linking."},
        {{5, std::nullopt, true}, "Already linking your past recordings."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarSettingsModel::backfillNoteFor(c.reply), QString::fromUtf8(c.note));
}

TEST_F(CalendarSettingsModelTest, ASecondBackfillWhileOneRunsSendsNothing)
{
    // Runs as far as its request, so the model is already marked as linking when the second call
    // comes in.
    auto first = model.backfill(backend.client());
    EXPECT_TRUE(model.isBackfilling());
    // Returns at once because of that mark; one POST is expected from the two calls.
    runTask(model.backfill(backend.client()));
    runTask(std::move(first));
    EXPECT_FALSE(model.isBackfilling());
    EXPECT_EQ(backend.server().requests("POST", calendarsPath + "/backfill").size(), 1u);
    EXPECT_EQ(model.backfillNote(),
              QStringLiteral("Linking 3 recordings from the last 30 days. Each memory shows its event once it's found."));

    backend.server().failNext("POST", calendarsPath + "/backfill", scriptedReply(503, R"({"message":"busy"})"));
    runTask(model.backfill(backend.client()));
    // The note from the earlier success is gone after a failed attempt, so it does not stand
    // beside the error.
    EXPECT_EQ(model.backfillNote(), std::nullopt);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't start linking past recordings. Try again."));
}

TEST_F(CalendarSettingsModelTest, DisconnectSendsTheIdentifierAsOneQueryValue)
{
    runTask(model.load(backend.client()));
    runTask(model.disconnect(QStringLiteral("a&b=c+d"), backend.client()));
    auto deletes = backend.server().requests("DELETE", "/api/private/providers/calendars");
    ASSERT_EQ(deletes.size(), 1u);
    // Unencoded, the ampersand would start a new item and the plus could be read as a space.
    // Encoded as %26, %3D and %2B, the identifier stays one value.
    EXPECT_EQ(deletes[0].query, "providerId=a%26b%3Dc%2Bd");
    // The stand-in knows no such account: the list stays.
    EXPECT_EQ(model.errorMessage(), QStringLiteral("The account could not be disconnected. Try again."));
    EXPECT_EQ(model.accounts().size(), 1u);

    runTask(model.disconnect(QStringLiteral("google-demo"), backend.client()));
    EXPECT_TRUE(model.accounts().empty());
    // A successful disconnect also clears the message left by the failed one.
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // Asks the server directly, so the account is known to be gone there and not merely from the
    // model's list.
    EXPECT_TRUE(runTask(CalendarEndpoints(backend.client()).calendarAccounts()).empty());
    // Gmail draft syncing needs a Google account.
    EXPECT_FALSE(runTask(SettingsEndpoints(backend.client()).userSettings()).gmailDraftSyncAvailable);
}

TEST_F(CalendarSettingsModelTest, RepliesToAnEarlierAccountAreDropped)
{
    // A finished load is needed first, because the switch below takes its calendar from the loaded
    // list.
    runTask(model.load(backend.client()));
    auto loading = model.load(backend.client());
    auto switching = model.setCalendar(calendar(0, 1), QStringLiteral("google-demo"), true, backend.client());
    auto backfilling = model.backfill(backend.client());
    // Comes while a load, a switch and a linking request are all unanswered. Their replies then
    // arrive for an account that is no longer shown, and none may bring back data, a note or a
    // busy mark.
    model.reset();
    EXPECT_FALSE(model.isBackfilling());
    runTask(std::move(loading));
    runTask(std::move(switching));
    runTask(std::move(backfilling));
    EXPECT_TRUE(model.accounts().empty());
    EXPECT_FALSE(model.isLoaded());
    EXPECT_EQ(model.backfillNote(), std::nullopt);
    EXPECT_FALSE(model.isBackfilling());
}

// A connect flow shows only while it is the latest: a press of Connect takes over from the one
// before and clears its text, and a reset for another account ends the one under way.
TEST_F(CalendarSettingsModelTest, OnlyTheLatestConnectFlowShows)
{
    const QString gaveUp = QStringLiteral("Didn’t see a new calendar yet.");
    // The returned number identifies the flow, and later updates must present it to have an
    // effect.
    const std::uint64_t first = model.beginConnect();
    model.showConnect(first, false, gaveUp);
    const std::uint64_t second = model.beginConnect();
    EXPECT_EQ(model.connectError(), std::nullopt) << "a press clears the last text";
    // Carries the first number after a second was handed out, so it is ignored rather than shown
    // as connecting.
    model.showConnect(first, true, std::nullopt);
    EXPECT_FALSE(model.isConnecting()) << "the earlier flow no longer shows";
    model.showConnect(second, true, std::nullopt);
    EXPECT_TRUE(model.isConnecting());

    model.reset();
    EXPECT_FALSE(model.isConnecting());
    // The reset retires the number as well as clearing the display, which is why the late text
    // below is dropped.
    EXPECT_FALSE(model.isCurrentConnect(second));
    model.showConnect(second, false, gaveUp);
    EXPECT_EQ(model.connectError(), std::nullopt) << "the earlier account's flow changes nothing";
}

TEST_F(CalendarSettingsModelTest, AFailedLoadKeepsWhatWasLoaded)
{
    runTask(model.load(backend.client()));
    // A load reads calendars and settings, and one failing part fails the whole: the calendars
    // arrive here, yet the error shows and the earlier state stays.
    backend.server().failNext("GET", settingsPath, scriptedReply(500, R"({"message":"down"})"));
    runTask(model.load(backend.client()));
    EXPECT_TRUE(model.isLoaded());
    EXPECT_EQ(model.accounts().size(), 1u);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't load your calendars. Try again."));
}

} // namespace
