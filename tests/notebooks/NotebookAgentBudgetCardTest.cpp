/*
 * Tests the agent's budget card and the setting behind it against a test backend that can fail,
 * delay or script its next reply. The setting holds the edited budget apart from the last saved
 * one, and Save depends on the two differing, on the range and on a read having succeeded. Tests
 * act through the card's buttons or on the setting directly, then check labels, button states and
 * the requests the backend received.
 */
#include "api/catalog/SettingsEndpoints.h"
#include "notebooks/NotebookAgentBudgetSetting.h"
#include "notebooks/views/NotebookAgentBudgetCard.h"
#include "support/EqualDigitsChecks.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "ui/ValueStepper.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

using test::runTask;
using test::scriptedReply;
using test::TestBackend;

const std::string settingsPath = "/api/private/mobile/settings";

class NotebookAgentBudgetCardTest : public ::testing::Test {
protected:
    // The card once a read has ended, as showing it starts one.
    NotebookAgentBudgetCard& shownCard(std::shared_ptr<APIClient> client)
    {
        // The card is not shown here, so it starts no read of its own; the load below is run to
        // its end before the card is returned.
        card = std::make_unique<NotebookAgentBudgetCard>(std::move(client));
        card->resize(520, card->sizeHint().height());
        runTask(card->setting().load());
        return *card;
    }

    // Goes straight to the backend, so a card that already exists does not learn of it until its
    // next read.
    void store(double usd, double minutes)
    {
        runTask(SettingsEndpoints(backend.client()).setNotebookAgentBudget(usd, minutes));
    }

    QString usdText() const { return card->usdStepper()->label()->text(); }
    QString minutesText() const { return card->minutesStepper()->label()->text(); }
    bool saveEnabled() const { return card->saveButton()->isEnabled(); }
    // Uses the real buttons; a disabled one ignores click(), so nothing changes at an end of the
    // range.
    void stepUsd(int direction) const
    {
        (direction < 0 ? card->usdStepper()->downButton() : card->usdStepper()->upButton())->click();
    }

    // Declared before the card, so the card is destroyed first, while the backend still exists.
    TestBackend backend;
    std::unique_ptr<NotebookAgentBudgetCard> card;
};

TEST_F(NotebookAgentBudgetCardTest, AnUnreachableBackendShowsTheDefaultsQuietly)
{
    // A local port where nothing is expected to listen, so the read fails.
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:1")));
    shownCard(backend.sharedClient());
    EXPECT_EQ(usdText(), "Up to $2.00");
    EXPECT_EQ(minutesText(), "and 15 minutes");
    test::expectEqualDigitsLabel(*card->usdStepper()->label());
    EXPECT_FALSE(card->setting().loaded());
    EXPECT_FALSE(saveEnabled());
    stepUsd(1);
    EXPECT_EQ(usdText(), "Up to $2.50") << "the steppers work";
    // The edit started from defaults, and saving it could overwrite a stored budget the card has
    // not read.
    EXPECT_FALSE(saveEnabled()) << "until a read succeeded";
    EXPECT_TRUE(card->problemLabel()->isHidden());
}

TEST_F(NotebookAgentBudgetCardTest, EachShowingReadsTheBudgetAfresh)
{
    store(5, 60);
    // Built without shownCard(), whose explicit load would add a read and hide whether showing
    // starts one.
    card = std::make_unique<NotebookAgentBudgetCard>(backend.sharedClient());
    card->show();
    EXPECT_TRUE(test::waitUntil([&] { return usdText() == "Up to $5.00"; }));
    store(7, 30);
    card->hide();
    card->show();
    EXPECT_TRUE(test::waitUntil([&] { return minutesText() == "and 30 minutes"; }));
    EXPECT_EQ(backend.server().requests("GET", settingsPath).size(), 2u);
}

TEST_F(NotebookAgentBudgetCardTest, WithoutAClientNothingIsReadOrSaved)
{
    store(5, 60);
    // Counted after store(), so that its own request is part of the baseline.
    const auto before = backend.server().requests().size();
    shownCard(nullptr);
    card->setting().stepUsd(1);
    runTask(card->setting().save());
    EXPECT_EQ(backend.server().requests().size(), before);
    EXPECT_EQ(usdText(), "Up to $2.50");
    EXPECT_TRUE(card->problemLabel()->isHidden());
}

TEST_F(NotebookAgentBudgetCardTest, SaveIsOfferedOnlyForAChangedBudgetWithinItsRange)
{
    store(5, 60);
    shownCard(backend.sharedClient());
    EXPECT_EQ(usdText(), "Up to $5.00");
    EXPECT_EQ(minutesText(), "and 60 minutes");
    EXPECT_FALSE(saveEnabled());
    stepUsd(1);
    EXPECT_EQ(usdText(), "Up to $5.50");
    EXPECT_TRUE(saveEnabled());
    stepUsd(-1);
    // Back at the saved amount there is nothing to save: the values are compared, and having been
    // edited is not enough.
    EXPECT_FALSE(saveEnabled());

    // A stored amount above the range shows as it is and cannot be saved until it is back in it.
    store(80, 60);
    runTask(card->setting().load());
    EXPECT_EQ(usdText(), "Up to $80.00");
    EXPECT_FALSE(card->usdStepper()->upButton()->isEnabled());
    // Halves are exact in binary, so the steps from 80 reach exactly 50.5 and the loop ends there,
    // one step above the limit of 50.
    while (card->setting().budget().usd > 50.5)
        stepUsd(-1);
    EXPECT_FALSE(saveEnabled()) << "50.50";
    stepUsd(-1);
    EXPECT_EQ(usdText(), "Up to $50.00");
    EXPECT_TRUE(saveEnabled());
}

TEST_F(NotebookAgentBudgetCardTest, TheSteppersStopAtTheirEnds)
{
    using Setting = NotebookAgentBudgetSetting;
    // A value outside the range moves by one plain step towards it and is not snapped: 80 goes
    // down to 79.5, and 2 minutes go up to 7. A step away from the range leaves it unchanged.
    const struct {
        const Setting::Steps& steps;
        double value;
        int direction;
        double expected;
    } cases[] = {
        {Setting::usdSteps, 0.5, -1, 0.5},    {Setting::usdSteps, 1, -1, 0.5},  {Setting::usdSteps, 49.5, 1, 50},
        {Setting::usdSteps, 50, 1, 50},       {Setting::usdSteps, 80, 1, 80},   {Setting::usdSteps, 80, -1, 79.5},
        {Setting::minuteSteps, 5, -1, 5},     {Setting::minuteSteps, 240, 1, 240},
        {Setting::minuteSteps, 15, 1, 20},    {Setting::minuteSteps, 2, 1, 7},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.steps.stepped(row.value, row.direction), row.expected) << row.value << " " << row.direction;
        // A button is enabled exactly when its step would change the value.
        EXPECT_EQ(row.steps.canStep(row.value, row.direction), row.expected != row.value) << row.value;
    }
    // Kept out of the table because NaN differs from itself, so the rule above would expect true.
    EXPECT_FALSE(Setting::usdSteps.canStep(std::nan(""), 1));
}

TEST_F(NotebookAgentBudgetCardTest, LabelsWriteDollarsWithTwoDecimalsAndWholeMinutes)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Fractions are cut towards zero, so 15.9 gives 15 and -0.5 gives 0 without a sign. NaN,
    // infinity and 1e300 fit no integer and are written as floating-point text; 9.2e18 lies just
    // below the 64-bit limit of about 9.22e18 and keeps all its digits.
    const std::pair<double, const char*> minutes[] = {
        {15, "and 15 minutes"}, {15.9, "and 15 minutes"}, {-0.5, "and 0 minutes"},
        {std::nan(""), "and nan minutes"}, {infinity, "and inf minutes"}, {1e300, "and 1e+300 minutes"},
        {9.2e18, "and 9200000000000000000 minutes"},
    };
    for (const auto& [value, text] : minutes)
        EXPECT_EQ(NotebookAgentBudgetSetting::minutesLabel(value), text) << value;
    EXPECT_EQ(NotebookAgentBudgetSetting::usdLabel(2), "Up to $2.00");
    // Dollars are rounded, unlike minutes: 3.456 becomes 3.46.
    EXPECT_EQ(NotebookAgentBudgetSetting::usdLabel(3.456), "Up to $3.46");
}

TEST_F(NotebookAgentBudgetCardTest, AFailedSaveKeepsTheEditAndTheNextSaveTakesWhatWasStored)
{
    shownCard(backend.sharedClient());
    card->setting().stepUsd(1);
    card->setting().stepMinutes(1);
    // Applies to the next matching request alone, so the second save is not refused by it.
    backend.server().failNext("PATCH", settingsPath, scriptedReply(500, R"({"message":"down"})"));
    card->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return card->setting().problem().has_value(); }));
    EXPECT_EQ(card->problemLabel()->text(), "Could not save the budget. Try again.");
    EXPECT_FALSE(card->problemLabel()->isHidden());
    EXPECT_EQ(usdText(), "Up to $2.50");
    EXPECT_TRUE(saveEnabled());

    // The backend stores what it was sent; an edit made meanwhile gives way to it.
    devserver::Fault slow;
    // The delay leaves time for an edit while the save is under way; the request is still carried
    // out.
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("PATCH", settingsPath, slow);
    card->saveButton()->click();
    EXPECT_TRUE(card->problemLabel()->isHidden()) << "cleared as the save starts";
    // Raises the edit to 3.00 before the reply, which then replaces it with the stored 2.50.
    card->setting().stepUsd(1);
    ASSERT_TRUE(test::waitUntil([&] { return card->setting().saved().usd == 2.5; }));
    EXPECT_EQ(usdText(), "Up to $2.50");
    EXPECT_EQ(minutesText(), "and 20 minutes");
    EXPECT_FALSE(saveEnabled());
    const auto patches = backend.server().requests("PATCH", settingsPath);
    ASSERT_EQ(patches.size(), 2u);
    // Compared as text, which pins the order of the keys and the number format as well: 20 minutes
    // are sent as 20.0.
    EXPECT_EQ(patches.back().body, R"({"notebookAgentBudget":{"usd":2.5,"minutes":20.0}})");
}

TEST_F(NotebookAgentBudgetCardTest, AReplyWithoutAUsableBudgetGivesTheDefault)
{
    // Differs from the defaults, so a result of 2 and 15 cannot have come from the stored budget.
    store(5, 60);
    // First no budget at all, then one without minutes, whose 9 dollars must not be used on their
    // own. Each piece goes inside the JSON object left open below, before its closing brace.
    for (const char* budget : {"", R"(,"notebookAgentBudget":{"usd":9})"}) {
        backend.server().failNext(
            "GET", settingsPath,
            scriptedReply(200, std::string(R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":true)") + budget + "}"));
        shownCard(backend.sharedClient());
        // The read itself succeeded, so it counts as loaded even though the budget was replaced by
        // the default.
        EXPECT_TRUE(card->setting().loaded()) << budget;
        EXPECT_EQ(card->setting().saved(), (NotebookAgentBudget{2.0, 15.0})) << budget;
        EXPECT_EQ(usdText(), "Up to $2.00");
    }
}

} // namespace
} // namespace keldra
