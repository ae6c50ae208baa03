// The side paths of an action: its event copied into the user's calendar, guidance, and the email
// written from the user's note.

#include "ActionSurfaceFixture.h"
#include "RecordingCalendar.h"

#include "api/models/ActionAPIFailure.h"
#include "providers/DeviceCalendarWriting.h"

namespace keldra {
namespace {

using CalendarKind = ActionSurfaceViewModel::DeviceCalendarState::Kind;
using GuidanceStatus = ActionSurfaceViewModel::GuidanceState::Status;
using test::RecordingCalendar;
using test::runTask;
using test::waitUntil;

// Adds a recording calendar and an optional draft waiter to the shared fixture, the two
// collaborators that these side paths need.
class ActionSurfaceWritingTest : public test::ActionSurfaceFixture {
protected:
    // Builds the model directly, so that it gets this fixture's calendar and the given waiter, and
    // loads it before returning. With no waiter, the model takes its other way of writing an
    // email.
    std::unique_ptr<ActionSurfaceViewModel> withSides(const char* actionId, ActionSurfaceViewModel::DraftWaiter waiter = {})
    {
        auto model = std::make_unique<ActionSurfaceViewModel>(
            QString::fromLatin1(demoTask), QString::fromLatin1(actionId), QStringLiteral("An action"), client, nullptr,
            calendar, std::move(waiter), ActionSurfaceViewModel::defaultDebounce, [this] { return timeZone; },
            [this] { return clock; });
        // Delays run on the fixture's sleep and end only when a test calls sleep.advance(), so a
        // test decides whether a write is still pending.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); });
        runTask(model->load());
        return model;
    }

    // Starts a calendar write and lets the writer answer.
    void addAndAnswer(ActionSurfaceViewModel& model)
    {
        auto adding = model.addToDeviceCalendar();
        // The write has to be started first: the calendar answers 10 ms after it is asked, and
        // time that passed earlier would not count.
        sleep.advance(std::chrono::milliseconds(10));
        runTask(std::move(adding));
    }

    std::string path(const char* tail) const { return std::string(actionsPath) + tail; }

    // Shared with every model made here, so events from several models and several writes collect
    // in one list.
    std::shared_ptr<RecordingCalendar> calendar = std::make_shared<RecordingCalendar>(sleep);
};

TEST_F(ActionSurfaceWritingTest, TheEventIsCopiedOnceAtATimeAndEachAnswerShows)
{
    auto model = withSides("act-ready");
    ASSERT_TRUE(model->calendarEvent());
    // An event in the past can be copied all the same.
    EXPECT_TRUE(model->isPastEvent());
    EXPECT_EQ(model->calendarEvent()->title, QStringLiteral("Budget review"));

    auto adding = model->addToDeviceCalendar();
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::saving);
    // Returns without the clock moving, so it did not wait for a write of its own; the single
    // event counted below confirms it.
    runTask(model->addToDeviceCalendar());
    // An edit while it is written leaves the write alone.
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget sync")));
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::saving);
    sleep.advance(std::chrono::milliseconds(10));
    runTask(std::move(adding));
    EXPECT_EQ(calendar->events.size(), 1u);
    EXPECT_EQ(model->deviceCalendar(), ActionSurfaceViewModel::DeviceCalendarState::saved(QUrl(QStringLiteral("ical://"))));
    // An edit after a finished copy sets the state back to idle, as the calendar now holds an
    // older version of the event.
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget sync 2")));
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::idle);

    const std::vector<std::pair<DeviceCalendarWriteResult, ActionSurfaceViewModel::DeviceCalendarState>> cases = {
        {DeviceCalendarWriteResult::denied(), ActionSurfaceViewModel::DeviceCalendarState::denied()},
        {DeviceCalendarWriteResult::failed(QStringLiteral("It could not be added to your calendar. Try again.")),
         ActionSurfaceViewModel::DeviceCalendarState::failed(QStringLiteral("It could not be added to your calendar. Try again."))},
        {DeviceCalendarWriteResult::handedOver(), ActionSurfaceViewModel::DeviceCalendarState::handedOver()},
    };
    // Each pass starts from the state the last answer left, so this also shows that a refused,
    // failed or handed over copy can be tried again.
    for (const auto& [answer, shown] : cases) {
        calendar->answer = answer;
        addAndAnswer(*model);
        EXPECT_EQ(model->deviceCalendar(), shown);
    }
    EXPECT_EQ(calendar->events.back().title, QStringLiteral("Budget sync 2"));

    auto email = withSides("act-review");
    // An email has no event to copy, so the call fails by itself without waiting for the calendar.
    runTask(email->addToDeviceCalendar());
    EXPECT_EQ(email->deviceCalendar(), ActionSurfaceViewModel::DeviceCalendarState::failed(QStringLiteral("Add a title and a start time first.")));
}

TEST_F(ActionSurfaceWritingTest, AWriteWhoseOutcomeIsDroppedDoesNotStayBusy)
{
    auto model = withSides("act-ready");
    auto adding = model->addToDeviceCalendar();
    // Choosing a route while the write runs makes its outcome obsolete. The state must still leave
    // saving, or the event could not be copied again.
    runTask(model->chooseRoute(QStringLiteral("direct")));
    sleep.advance(std::chrono::milliseconds(10));
    runTask(std::move(adding));
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::idle);

    // A write started after a new load keeps its own state when an older one ends.
    auto older = model->addToDeviceCalendar();
    sleep.advance(std::chrono::milliseconds(5));
    // The older write has 5 of its 10 ms left when this load frees the state for the newer one.
    // After 5 more ms the older write ends and must not touch the state; after another 5 the newer
    // one ends and shows as saved.
    runTask(model->load());
    auto newer = model->addToDeviceCalendar();
    // One event from the first part of the test, plus the older and the newer write.
    ASSERT_EQ(calendar->events.size(), 3u);
    sleep.advance(std::chrono::milliseconds(5));
    runTask(std::move(older));
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::saving);
    sleep.advance(std::chrono::milliseconds(5));
    runTask(std::move(newer));
    EXPECT_EQ(model->deviceCalendar().kind, CalendarKind::saved);
}

TEST_F(ActionSurfaceWritingTest, GuidanceIsLoadedAndKept)
{
    auto model = withSides("act-guidance");
    runTask(model->saveGuidance());
    // There is no guidance to keep yet, so the call returns without a request.
    EXPECT_EQ(countOf("PUT", path("/guidance")), 0u);

    runTask(model->loadGuidance());
    ASSERT_EQ(model->guidance().status, GuidanceStatus::ready);
    EXPECT_FALSE(model->guidance().steps.empty());
    EXPECT_FALSE(model->guidance().saved);
    runTask(model->saveGuidance());
    EXPECT_TRUE(model->guidance().saved);
    // Loading again must not lose the saved mark.
    runTask(model->loadGuidance());
    EXPECT_TRUE(model->guidance().saved);

    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(200);
    backend.server().failNext("POST", path("/guidance"), slow);
    // The delay lets the load below finish first. The late guidance then belongs to an earlier
    // state of the model and is dropped, leaving the default value.
    auto late = model->loadGuidance();
    runTask(model->load());
    runTask(std::move(late));
    EXPECT_EQ(model->guidance(), ActionSurfaceViewModel::GuidanceState{});

    devserver::Fault refused;
    refused.status = 500;
    refused.body = R"({"error":"No guidance today."})";
    backend.server().failNext("POST", path("/guidance"), refused);
    runTask(model->loadGuidance());
    EXPECT_EQ(model->guidance().status, GuidanceStatus::error);
    EXPECT_EQ(model->guidance().error, QStringLiteral("No guidance today."));
}

// The body can come by two ways. Without a waiter the model asks for the text itself; with one it
// asks for a draft document, passes its asset id to the waiter and uses the text that comes back.
TEST_F(ActionSurfaceWritingTest, TheBodyIsWrittenIntoThePreviewAndSaved)
{
    auto direct = withSides("act-review");
    runTask(direct->writeBody());
    EXPECT_EQ(countOf("POST", path("/email-body")), 1u);
    const auto saved = bodies("PATCH", actionsPath);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0]["inputs"]["body"].get<std::string>().starts_with("Hi,"));
    EXPECT_FALSE(direct->isWritingBody());

    auto gated = withSides("act-invite");
    runTask(gated->writeBody());
    // Still the one request made above: at the gate stage writeBody() asks for nothing.
    EXPECT_EQ(countOf("POST", path("/email-body")), 1u);

    std::vector<QString> waitedFor;
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // closure must outlive each call. The asset id is taken by value and so is kept in the frame.
    const auto waiter = [&waitedFor](QString assetId) -> QCoro::Task<QString> {
        waitedFor.push_back(assetId);
        co_return QStringLiteral("Written for you.");
    };
    struct Case {
        const char* actionId;
        bool regenerate;
    };
    for (const Case c : {Case{"act-review", true}, Case{"act-fill", false}}) {
        SCOPED_TRACE(c.actionId);
        backend.server().clearRequests();
        auto model = withSides(c.actionId, waiter);
        model->setEmailIntent(QStringLiteral("  Keep it short. \n"));
        runTask(model->writeBody());
        const auto asked = bodies("POST", path("/email-draft"));
        ASSERT_EQ(asked.size(), 1u);
        // The key is left out when it does not apply instead of being sent as false.
        EXPECT_EQ(asked[0].contains("regenerate"), c.regenerate);
        // The note is sent without the spaces and the line break around it.
        EXPECT_EQ(asked[0]["note"], "Keep it short.");
        EXPECT_EQ(model->fieldValues().at(QStringLiteral("body")), ActionJSON::string(QStringLiteral("Written for you.")));
    }
    EXPECT_EQ(waitedFor.size(), 2u);

    const auto failing = [](QString) -> QCoro::Task<QString> {
        throw ActionAPIFailure(502, QStringLiteral("generation_failed"), QStringLiteral("Could not write the email. Try again."));
        // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
        // and appears when the model awaits it, not at the call.
        co_return QString();
    };
    auto model = withSides("act-fill", failing);
    runTask(model->writeBody());
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Could not write the email. Try again."));
    EXPECT_FALSE(model->isWritingBody());
    // A failed write leaves no trace in the draft, so no later save can send a half-written body.
    EXPECT_FALSE(model->draft().contains(QStringLiteral("body")));
}

// With a waiter the email becomes a document of its own to be opened, and the fields of the action
// stay as they were. Without one the text goes into the body field, and the intent counts as
// settled either way.
TEST_F(ActionSurfaceWritingTest, AnEmailDraftDocumentLeavesTheBodyAlone)
{
    const auto waiter = [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("unused"); };
    auto model = withSides("act-review", waiter);
    runTask(model->writeEmailDraft());
    EXPECT_TRUE(model->emailIntentDone());
    ASSERT_TRUE(model->openedDraftAssetId());
    EXPECT_FALSE(model->openedDraftAssetId()->isEmpty());
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);
    EXPECT_EQ(bodies("POST", path("/email-draft")).at(0)["regenerate"], true);

    auto withoutWaiter = withSides("act-fill");
    runTask(withoutWaiter->writeEmailDraft());
    EXPECT_TRUE(withoutWaiter->emailIntentDone());
    EXPECT_TRUE(withoutWaiter->fieldValues().contains(QStringLiteral("body")));
}

} // namespace
} // namespace keldra
