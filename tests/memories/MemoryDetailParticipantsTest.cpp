// Saving a memory's participants and capture type against the stand-in backend: the pending value
// shown until a row confirms it, the refusal, overlapping saves, and the pause before inputs go.

#include "memories/MemoryDetailViewModel.h"

#include "core/JsonCoder.h"
#include "storage/TranscriptRecord.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

const char memoryId[] = "mem-demo-1";
// The bare path is what storedAttendees reads; the tests append "/attendees" or "/capture" to it
// for the two saves.
const std::string memoryPath = std::string("/api/private/mobile/memories/") + memoryId;

class MemoryDetailParticipantsTest : public ::testing::Test {
protected:
    // Each test starts from a row holding Ann and the type "meeting-notes". These are the values a
    // refused save falls back to, so changing them here changes what the refusal tests expect.
    MemoryDetailParticipantsTest()
    {
        // The model's pauses run on the fixture's hand-moved time, so a delayed save goes out only
        // after the test calls time.advance.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        // Rows apply as they would once the detail sync has caught up.
        model->setIsDetailCaughtUp(true);
        applyRow({"Ann"}, QStringLiteral("meeting-notes"));
    }

    // Plays the part of a synced row reaching the model. Without captureInputs the row carries
    // none at all, which is how a test shows a row that has the new type but not yet the inputs.
    void applyRow(const QStringList& attendees, const QString& captureType,
                  std::optional<QString> captureInputs = std::nullopt)
    {
        TranscriptRecord row;
        row.id = QString::fromLatin1(memoryId);
        row.status = QStringLiteral("done");
        std::vector<std::string> names;
        for (const QString& name : attendees)
            names.push_back(name.toStdString());
        // The row keeps its attendees inside a JSON text: {"Ann", "Bo"} becomes
        // {"attendees":["Ann","Bo"]}, and an empty list becomes an empty array.
        row.meeting = QString::fromStdString(nlohmann::json{{"attendees", names}}.dump());
        row.captureType = captureType;
        row.captureInputs = std::move(captureInputs);
        // The time is the same on every row, so what a test sees change comes from the row's
        // values and not from a later update time.
        row.updatedAt = QStringLiteral("2026-03-03 16:30:00");
        model->applyRowIfNeeded(row, model->loadGeneration());
    }

    // Returns the PUT bodies in the order received, refused ones included. They are compared as
    // parsed JSON, so key order and spacing do not matter.
    std::vector<nlohmann::json> sentBodies(const std::string& route)
    {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : backend.server().requests("PUT", memoryPath + route))
            bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }

    // Asks the backend for the memory instead of the model, which may be showing a list that was
    // never stored. In this reply the attendees stand at the top level, not inside a meeting text
    // as in the row.
    QStringList storedAttendees()
    {
        const auto detail = runTask(backend.client().get<json::Json>(QString::fromStdString(memoryPath)));
        QStringList names;
        for (const auto& name : detail["attendees"])
            names.append(QString::fromStdString(name.get<std::string>()));
        return names;
    }

    // Makes the next PUT to the route answer 500. A delay keeps that request open long enough for
    // the test to make a newer change before the refusal arrives.
    void refuseNext(const std::string& route, std::chrono::milliseconds delay = {})
    {
        devserver::Fault fault;
        fault.status = 500;
        fault.body = R"({"error":"Internal error"})";
        fault.delay = delay;
        backend.server().failNext("PUT", memoryPath + route, fault);
    }

    static CaptureSelection ofType(const char* type)
    {
        CaptureSelection selection;
        selection.captureType = QString::fromLatin1(type);
        return selection;
    }

    test::TestBackend backend;
    test::ManualSleep time;
    test::TestClock clock;
    // Declared last because its initializer uses the backend and the clock, and members are built
    // in the order of declaration. The constructor body can then rely on it.
    std::shared_ptr<MemoryDetailViewModel> model =
        std::make_shared<MemoryDetailViewModel>(QString::fromLatin1(memoryId), backend.sharedClient(), false, clock);
};

TEST_F(MemoryDetailParticipantsTest, ASavedListStaysPendingUntilARowConfirmsIt)
{
    runTask(model->saveAttendees({"Ann", "Bo"}));
    // The braces nest as vector, object, then key with value: one request whose body is
    // {"attendees":["Ann","Bo"]}.
    EXPECT_EQ(sentBodies("/attendees"), (std::vector<nlohmann::json>{{{"attendees", {"Ann", "Bo"}}}}));
    EXPECT_EQ(storedAttendees(), (QStringList{"Ann", "Bo"}));
    // The backend has accepted the list, yet it stays pending: only a row with the same list
    // clears it.
    EXPECT_EQ(model->pendingAttendees(), (QStringList{"Ann", "Bo"}));

    applyRow({"Ann"}, QStringLiteral("meeting-notes"));
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo"})) << "a row with the old list changes nothing shown";

    applyRow({"Ann", "Bo"}, QStringLiteral("meeting-notes"));
    EXPECT_EQ(model->pendingAttendees(), std::nullopt);
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo"}));

    // A list equal to the row's needs no confirmation.
    runTask(model->saveAttendees({"Ann", "Bo"}));
    EXPECT_EQ(model->pendingAttendees(), std::nullopt);
}

TEST_F(MemoryDetailParticipantsTest, ARefusedSaveShowsTheRowsListAndAMessageUntilTheNextSave)
{
    refuseNext("/attendees");
    runTask(model->saveAttendees({"Ann", "Bo"}));
    EXPECT_EQ(model->attendees(), (QStringList{"Ann"}));
    EXPECT_EQ(model->pendingAttendees(), std::nullopt);
    EXPECT_EQ(model->attendeesSaveError(), "Couldn't save the participants. Try again.");

    // The task runs up to its first wait as soon as it is called, so the old message must be gone
    // and the new list shown before anything is awaited.
    auto saving = model->saveAttendees({"Ann", "Cy"});
    EXPECT_EQ(model->attendeesSaveError(), std::nullopt);
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Cy"}));
    runTask(std::move(saving));
    EXPECT_EQ(model->attendeesSaveError(), std::nullopt);
}

// Overlapping saves used to go out together; the first, answered last, overwrote the newer list on
// the server and lost the person added since.
TEST_F(MemoryDetailParticipantsTest, OverlappingSavesLandInOrderAndTheNewestListWins)
{
    // The delay holds the first request open while the next two lists are saved, which makes the
    // overlap certain.
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("PUT", memoryPath + "/attendees", slow);

    auto first = model->saveAttendees({"Ann", "Bo"});
    auto second = model->saveAttendees({"Ann", "Bo", "Cy"});
    auto third = model->saveAttendees({"Ann", "Bo", "Cy", "Dee"});
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo", "Cy", "Dee"}));
    // Awaited out of order on purpose: the result must not depend on which caller finishes waiting
    // first.
    runTask(std::move(second));
    runTask(std::move(third));
    runTask(std::move(first));

    // Three saves make two requests. The list ending in Cy was replaced by the one ending in Dee
    // while the first request was still running, so it is never sent.
    EXPECT_EQ(sentBodies("/attendees"), (std::vector<nlohmann::json>{{{"attendees", {"Ann", "Bo"}}},
                                                                   {{"attendees", {"Ann", "Bo", "Cy", "Dee"}}}}));
    EXPECT_EQ(storedAttendees(), (QStringList{"Ann", "Bo", "Cy", "Dee"}));
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo", "Cy", "Dee"}));
    EXPECT_EQ(model->pendingAttendees(), (QStringList{"Ann", "Bo", "Cy", "Dee"}));

    // A superseded save that fails does not put the row's list back over the newer one.
    refuseNext("/attendees", std::chrono::milliseconds(300));
    auto refused = model->saveAttendees({"Ann"});
    auto newest = model->saveAttendees({"Ann", "Eve"});
    // Only the older save is awaited, and the newest list is expected on the server right after
    // it. The refusal must therefore neither stop the waiting list from being sent nor leave a
    // message.
    runTask(std::move(refused));
    EXPECT_EQ(model->attendeesSaveError(), std::nullopt);
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Eve"}));
    EXPECT_EQ(storedAttendees(), (QStringList{"Ann", "Eve"}));
}

TEST_F(MemoryDetailParticipantsTest, ATypeChangeGoesAtOnceAndInputsAfterAPauseWithTheLastValue)
{
    model->setCaptureSelection([](CaptureSelection& s) { s.captureType = QStringLiteral("meeting-notes"); });
    EXPECT_EQ(model->captureSaveTask(), nullptr) << "an unchanged selection sends nothing";

    model->setCaptureSelection([](CaptureSelection& s) { s.captureType = QStringLiteral("1-1-notes"); });
    EXPECT_EQ(model->selection(), ofType("1-1-notes"));
    // No time is advanced before this wait. A type change that went through the pause would never
    // finish here, and the test would fail.
    ASSERT_TRUE(waitUntil([&] { return !model->captureSaveTask(); }));
    EXPECT_EQ(sentBodies("/capture"),
              (std::vector<nlohmann::json>{{{"captureType", "1-1-notes"}, {"captureInputs", nlohmann::json::object()}}}));
    EXPECT_EQ(model->pendingSelection(), ofType("1-1-notes"));

    // Three changes within one pause: "A" and "Ag" are replaced before they are sent, so the pause
    // ends with a single request carrying "Agenda".
    for (const char* typed : {"A", "Ag", "Agenda"})
        model->setCaptureSelection([&](CaptureSelection& s) { s.captureInputs[QStringLiteral("topic")] = CaptureInputValue::text(QString::fromLatin1(typed)); });
    time.advance(MemoryDetailViewModel::captureInputsPause);
    ASSERT_TRUE(waitUntil([&] { return !model->captureSaveTask(); }));
    const auto bodies = sentBodies("/capture");
    // One request for the type and one for the inputs. The assertion also guards the index below.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["captureInputs"], (nlohmann::json{{"topic", "Agenda"}}));

    // This row has the pending type but no inputs, so it confirms only part of the selection and
    // must not clear the rest.
    applyRow({"Ann"}, QStringLiteral("1-1-notes"));
    EXPECT_EQ(model->selection().captureInputs.at(QStringLiteral("topic")), CaptureInputValue::text(QStringLiteral("Agenda")))
        << "the pending inputs stay shown until a row has them";
}

// An input typed a key every half second never leaves the pause: it is sent once, after the typing
// stops, with everything typed.
TEST_F(MemoryDetailParticipantsTest, InputsTypedWithoutAPauseAreSentOnceTheTypingStops)
{
    std::string typed;
    // 24 keys at 500 ms make 12 seconds of typing. Each key has to start the pause again; a pause
    // counted from the first key would send a partial text and raise the count above one.
    for (int key = 0; key < 24; ++key) {
        typed += 'k';
        model->setCaptureSelection([&](CaptureSelection& s) {
            s.captureInputs[QStringLiteral("topic")] = CaptureInputValue::text(QString::fromStdString(typed));
        });
        time.advance(std::chrono::milliseconds(500));
    }
    time.advance(MemoryDetailViewModel::captureInputsPause);
    // Waits for a request as well as for the end of the task, so that the bodies are not counted
    // before the save has gone out.
    ASSERT_TRUE(waitUntil([&] { return !sentBodies("/capture").empty() && !model->captureSaveTask(); }));
    const auto bodies = sentBodies("/capture");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["captureInputs"]["topic"], typed);
}

// The pause only gathers the keys: what was typed is sent after it, even when a row with the same
// inputs came in meanwhile.
TEST_F(MemoryDetailParticipantsTest, TypedInputsAreSentAfterThePauseWhateverRowsCameMeanwhile)
{
    model->setCaptureSelection(
        [](CaptureSelection& s) { s.captureInputs[QStringLiteral("topic")] = CaptureInputValue::text(QStringLiteral("Agenda")); });
    applyRow({"Ann"}, QStringLiteral("meeting-notes"), QStringLiteral(R"({"topic":"Agenda"})"));
    ASSERT_EQ(model->pendingSelection(), std::nullopt) << "the row holds what was typed";
    // Nothing is pending any more, but the save is still scheduled. It must not take the cleared
    // pending value as a sign that there is nothing to send.
    time.advance(MemoryDetailViewModel::captureInputsPause);
    ASSERT_TRUE(waitUntil([&] { return !model->captureSaveTask(); }));
    const auto bodies = sentBodies("/capture");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["captureInputs"], (nlohmann::json{{"topic", "Agenda"}}));
}

TEST_F(MemoryDetailParticipantsTest, ARefusedTypeReturnsToTheRowsUnlessANewerChangeReplacedIt)
{
    refuseNext("/capture");
    model->setCaptureSelection([](CaptureSelection& s) { s.captureType = QStringLiteral("1-1-notes"); });
    ASSERT_TRUE(waitUntil([&] { return !model->captureSaveTask(); }));
    EXPECT_EQ(model->selection(), ofType("meeting-notes"));
    EXPECT_EQ(model->pendingSelection(), std::nullopt);
    EXPECT_EQ(model->captureSaveError(), "Couldn't save the type. Try again.");

    // The change made while the first is on the wire replaces it; the first's late refusal is ignored.
    refuseNext("/capture", std::chrono::milliseconds(300));
    model->setCaptureSelection([](CaptureSelection& s) { s.captureType = QStringLiteral("standup"); });
    EXPECT_EQ(model->captureSaveError(), std::nullopt);
    // A weak reference shows when the first save has let go of its stop source without keeping
    // that source alive itself.
    const std::weak_ptr<std::stop_source> first = model->captureSaveTask();
    // The refused change above was the first request, so a count of two means "standup" has
    // reached the backend. Replacing it earlier might stop it before it was sent, and no late
    // refusal would be tested.
    ASSERT_TRUE(waitUntil([&] { return sentBodies("/capture").size() == 2; }));
    model->setCaptureSelection([](CaptureSelection& s) { s.captureType = QStringLiteral("1-1-notes"); });
    // Both saves must be over before the checks, or a refusal arriving afterwards could go
    // unnoticed.
    ASSERT_TRUE(waitUntil([&] { return first.expired() && !model->captureSaveTask(); }));
    // The refused "1-1-notes", then "standup", then "1-1-notes" again.
    EXPECT_EQ(sentBodies("/capture").size(), 3u);
    EXPECT_EQ(model->captureSaveError(), std::nullopt);
    EXPECT_EQ(model->selection(), ofType("1-1-notes"));
    EXPECT_EQ(model->pendingSelection(), ofType("1-1-notes"));
}

} // namespace
} // namespace keldra
