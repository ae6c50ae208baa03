/*
 * Checks the thumb signal a user gives on a thread, from the pure state changes up to a round trip
 * through the test server. `ThreadSignalModel` takes the latest item and the stored signal through
 * `apply`, shows a tap or save at once and sends the full new state; a failed send may then be
 * undone. A tap before `apply` has supplied a latest item sends nothing. `HeldSignals` takes the
 * server's place and leaves replies open, so a test chooses their order and status. Further tests
 * cover the list of targets a signal can point at and the key that tells whether a reply changes
 * the signal.
 */
#include "api/APIError.h"
#include "api/catalog/ThreadEndpoints.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/SuccessSignalState.h"
#include "threads/SuccessSignalTarget.h"
#include "threads/ThreadSignalKey.h"
#include "threads/ThreadSignalModel.h"

#include <QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

using Dir = SuccessSignalDirection;
using Kind = SuccessSignalTargetKind;

// A signal for item ev-2 that is aimed at that item itself. Without direction and detail it equals
// the fresh state `apply` makes for this item.
SuccessSignalState stateOf(std::optional<Dir> direction, std::optional<QString> detail = std::nullopt)
{
    return {QStringLiteral("ev-2"), direction, Kind::timelineEvent, QStringLiteral("ev-2"), std::move(detail)};
}

// Holds every signal request until the test answers it with a status, so replies can come in any order.
class HeldSignals : public ThreadUpdatesServing {
public:
    QCoro::Task<CreatedThreadUpdate> createThreadUpdate(QString, QString, QString) override
    {
        // The co_return after the throw makes this function a coroutine, so the exception ends up
        // in the returned task instead of leaving the call itself.
        throw std::logic_error("not used");
        co_return CreatedThreadUpdate{};
    }

    QCoro::Task<std::optional<APISuccessSignal>> sendThreadSignal(QString, SuccessSignalState state, QString) override
    {
        // Recorded before the first suspension, so a test can look at `sent` as soon as `tap` or
        // `save` has returned its task, without an event loop run.
        sent.push_back(state);
        // Shared with `pending`, so the test can still answer it while the coroutine waits. A
        // QPromise destroyed before it is finished would cancel its future.
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        pending.push_back(promise);
        QFuture<int> answer = promise->future();
        const int status = co_await answer;
        if (status != 200)
            throw APIError::serverError(status, std::nullopt, std::nullopt);
        // Success without a signal in the reply; the state the model already shows stands.
        co_return std::nullopt;
    }

    // The index follows the order of sending. Requests may be answered in any order, but once
    // each, since a finished promise takes no more results. The waiting coroutine goes on when the
    // event loop runs, so the tests call `runTask` after answering.
    void answer(std::size_t index, int status)
    {
        pending.at(index)->addResult(status);
        pending.at(index)->finish();
    }

    // Entry i here belongs to promise i in `pending`; both grow together, one entry per send.
    std::vector<SuccessSignalState> sent;
    std::vector<std::shared_ptr<QPromise<int>>> pending;
};

TEST(SuccessSignalStateTest, ATapTakesBackTheSameThumbAndSetsAnother)
{
    struct Case {
        std::optional<Dir> from;
        Dir tapped;
        std::optional<Dir> to;
        bool openPanel;
    };
    // Tapping the thumb that is already set clears it and asks for no panel. A tap on the other
    // thumb, or on either when none is set, sets it and opens the panel.
    const Case cases[] = {
        {std::nullopt, Dir::up, Dir::up, true},
        {Dir::up, Dir::up, std::nullopt, false},
        {Dir::up, Dir::down, Dir::down, true},
        {Dir::down, Dir::down, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The detail must come through each tap unchanged, even one that clears the direction.
        const SuccessSignalState::Tap tap = stateOf(c.from, QStringLiteral("kept")).tap(c.tapped);
        EXPECT_EQ(tap, (SuccessSignalState::Tap{stateOf(c.to, QStringLiteral("kept")), c.openPanel}));
    }
}

TEST(SuccessSignalStateTest, ReaimingTrimsAndLimitsTheDetailByCharacters)
{
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // one character, four UTF-16 units
    struct Case {
        QString typed;
        std::optional<QString> detail;
    };
    // The limit is 600 characters as the user sees them, not UTF-16 units: 599 letters and one
    // thumb are 600 characters in 603 units and stay whole, and the second thumb is cut. Text made
    // of blanks alone becomes no detail instead of an empty one.
    const Case cases[] = {
        {QStringLiteral("  \n\t "), std::nullopt},
        {QStringLiteral(" went fine \n"), QStringLiteral("went fine")},
        {QString(700, QLatin1Char('a')), QString(600, QLatin1Char('a'))},
        {QString(599, QLatin1Char('a')) + thumb + thumb, QString(599, QLatin1Char('a')) + thumb},
    };
    for (const Case& c : cases) {
        // Aiming anew replaces target and detail; the direction and the item the signal is for,
        // ev-2, stay.
        const SuccessSignalState next = stateOf(Dir::up).with(Kind::action, QStringLiteral("task-1"), c.typed);
        EXPECT_EQ(next, (SuccessSignalState{QStringLiteral("ev-2"), Dir::up, Kind::action, QStringLiteral("task-1"),
                                            c.detail}));
    }
}

TEST(ThreadSignalModelTest, ApplyFollowsTheLatestItemAndTheBackendsSignal)
{
    const APILatestItem latest{Kind::timelineEvent, QStringLiteral("ev-2")};
    const APISuccessSignal backend{QStringLiteral("ev-2"), Dir::down, Kind::action, QStringLiteral("task-1"),
                                   QStringLiteral("late")};
    // Its item ev-1 is not the latest one, so `apply` must not show this thumb on ev-2.
    const APISuccessSignal stale{QStringLiteral("ev-1"), Dir::up, Kind::timelineEvent, QStringLiteral("ev-1"),
                                 std::nullopt};
    ThreadSignalModel model(QStringLiteral("thr"), std::make_shared<HeldSignals>());

    model.apply(latest, stale, true);
    EXPECT_EQ(model.state(), stateOf(std::nullopt)) << "a signal for another item gives a fresh state";
    EXPECT_FALSE(model.isUnavailable());

    // The last argument tells whether signals are offered. False marks the model unavailable, yet
    // the backend's signal is still taken over.
    model.apply(latest, backend, false);
    EXPECT_EQ(model.state(), SuccessSignalState::from(backend));
    EXPECT_TRUE(model.isUnavailable());

    // A reply without a signal does not clear the state. Otherwise a reload that overtakes a send
    // would wipe the thumb the user has just given.
    model.apply(latest, std::nullopt, true);
    EXPECT_EQ(model.state(), SuccessSignalState::from(backend)) << "a local state for the same item survives";

    model.apply(std::nullopt, backend, true);
    EXPECT_EQ(model.state(), std::nullopt) << "no latest item, no state, whatever the signal";
    EXPECT_EQ(model.latest(), std::nullopt);
}

TEST(ThreadSignalModelTest, TapsAndSavesShowAtOnceAndSendWhatTheyShow)
{
    const auto held = std::make_shared<HeldSignals>();
    ThreadSignalModel model(QStringLiteral("thr"), held);
    QCoro::Task<void> ignored = model.tap(Dir::up);
    EXPECT_TRUE(held->sent.empty()) << "no state, nothing sent";

    model.apply(APILatestItem{Kind::timelineEvent, QStringLiteral("ev-2")}, std::nullopt, true);
    // The task is held without being run to its end: the thumb and the open panel must show before
    // any reply exists.
    QCoro::Task<void> up = model.tap(Dir::up);
    EXPECT_EQ(model.state(), stateOf(Dir::up));
    EXPECT_TRUE(model.isPanelOpen());

    const SuccessSignalTarget target{Kind::draft, QStringLiteral("d-1"), QStringLiteral("Sent draft: Hi")};
    // Saving trims the detail, closes the panel and sends the whole state again, including the
    // thumb from the earlier tap.
    QCoro::Task<void> saved = model.save(target, QStringLiteral("  quick \n"));
    const SuccessSignalState aimed{QStringLiteral("ev-2"), Dir::up, Kind::draft, QStringLiteral("d-1"),
                                   QStringLiteral("quick")};
    EXPECT_EQ(model.state(), aimed);
    EXPECT_FALSE(model.isPanelOpen());

    // An empty text clears the detail, while no target means that the draft chosen before stays.
    QCoro::Task<void> kept = model.save(std::nullopt, QString());
    // The thumb is already up, so this tap clears the direction and the last request carries none.
    QCoro::Task<void> back = model.tap(Dir::up);
    SuccessSignalState untouched = aimed;
    untouched.detail = std::nullopt;
    SuccessSignalState takenBack = untouched;
    takenBack.direction = std::nullopt;
    EXPECT_EQ(held->sent, (std::vector<SuccessSignalState>{stateOf(Dir::up), aimed, untouched, takenBack}))
        << "saving without a target keeps the state's target; taking the thumb back keeps target and detail";
    // The replies come after all four changes have been made, so they find a state newer than most
    // of them sent; none may leave an error text.
    for (std::size_t i = 0; i < held->sent.size(); ++i)
        held->answer(i, 200);
    for (QCoro::Task<void>* task : {&up, &saved, &kept, &back})
        runTask(std::move(*task));
    EXPECT_EQ(model.error(), std::nullopt);
}

// A failure rolls back only what it sent; a newer change stands and shows no text. A 404 also
// marks the feature unavailable.
TEST(ThreadSignalModelTest, AFailedSendRollsBackOnlyWhileNothingChangedSince)
{
    struct Case {
        const char* name;
        int status;
        bool newerChange;
        std::optional<Dir> shown;
        std::optional<QString> error;
        bool unavailable;
    };
    // With nothing newer, a failure returns the state to no thumb, closes the panel and shows the
    // error text. After a newer tap the down thumb and its panel stay.
    const Case cases[] = {
        {"server error", 500, false, std::nullopt, ThreadSignalModel::saveFailedText, false},
        {"gone Thread", 404, false, std::nullopt, ThreadSignalModel::saveFailedText, true},
        {"newer change", 500, true, Dir::down, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = std::make_shared<HeldSignals>();
        ThreadSignalModel model(QStringLiteral("thr"), held);
        model.apply(APILatestItem{Kind::timelineEvent, QStringLiteral("ev-2")}, std::nullopt, true);
        QCoro::Task<void> first = model.tap(Dir::up);
        std::optional<QCoro::Task<void>> second;
        if (c.newerChange) {
            second.emplace(model.tap(Dir::down));
            // The second send is answered first, so the failure of the first arrives when the
            // state has already moved on.
            held->answer(1, 200);
            runTask(std::move(*second));
        }
        held->answer(0, c.status);
        runTask(std::move(first));
        EXPECT_EQ(model.state(), stateOf(c.shown));
        EXPECT_EQ(model.isPanelOpen(), c.newerChange);
        EXPECT_EQ(model.error(), c.error);
        EXPECT_EQ(model.isUnavailable(), c.unavailable);
    }
}

TEST(SignalTargetsTest, ListsDoneActionsSentDraftsUpdatesAndTheTimelineNewestFirst)
{
    APIThreadAction done;
    done.taskId = QStringLiteral("task-1");
    done.title = QStringLiteral("Send figures");
    done.status = QStringLiteral("done");
    // The same action but still to do; it must not appear among the targets.
    APIThreadAction open = done;
    open.taskId = QStringLiteral("task-2");
    open.status = QStringLiteral("TODO");
    APIThreadUserUpdate update;
    update.noteId = QStringLiteral("note-1");
    update.title = QStringLiteral("Called Ana");
    APIThreadTimelineEvent first;
    first.eventId = QStringLiteral("ev-1");
    first.title = QStringLiteral("Kick-off");
    // Has no title on purpose: the list then calls it "Timeline item".
    APIThreadTimelineEvent untitled;
    untitled.eventId = QStringLiteral("ev-2");
    // Given oldest first; the list of targets turns this order round.
    const std::vector<APIThreadTimelineEvent> timeline{first, untitled};
    const std::vector<SentDraftTarget> drafts{{QStringLiteral("d-1"), QStringLiteral("Re: budget")}};

    // Joins id and title of a target into one text, so that order, reference and wording are
    // compared together. The id itself is the kind and the reference with a colon between them.
    const auto labels = [&](Kind kind, std::optional<QString> ref) {
        QStringList shown;
        for (const SuccessSignalTarget& target : signalTargets(kind, ref, timeline, {update}, {done, open}, drafts))
            shown << target.id() + QLatin1Char('=') + target.title;
        return shown;
    };
    const QStringList built{"action:task-1=Action: Send figures", "draft:d-1=Sent draft: Re: budget",
                            "update:note-1=Your update: Called Ana", "timeline-event:ev-2=Timeline item",
                            "timeline-event:ev-1=Kick-off"};
    EXPECT_EQ(labels(Kind::timelineEvent, std::nullopt), built);
    EXPECT_EQ(labels(Kind::action, QStringLiteral("task-2")), built) << "a latest item not listed changes nothing";
    QStringList latestFirst = built;
    // Index 4 is ev-1. The latest item moves to the front and the others keep their order.
    latestFirst.move(4, 0);
    EXPECT_EQ(labels(Kind::timelineEvent, QStringLiteral("ev-1")), latestFirst);
}

// The screen hands the model a reply only when this key changes: a reload that changes nothing of
// the signal must not overwrite a thumb the user just gave.
TEST(ThreadSignalKeyTest, SummarisesTheLatestItemTheSignalAndTheOffer)
{
    ThreadDetailResponse reply;
    // No reply gives an empty key, which differs from the key of a reply with nothing in it. The
    // first reply to arrive therefore counts as a change.
    EXPECT_EQ(signalKey(nullptr), "");
    // Three parts divided by #: latest item, signal and offer, with a dash for an absent item or
    // signal.
    EXPECT_EQ(signalKey(&reply), "-#-#not-offered");
    reply.updatesOffered = true;
    reply.latestItem = APILatestItem{Kind::action, QStringLiteral("task-1")};
    reply.signal = APISuccessSignal{QStringLiteral("task-1"), std::nullopt, Kind::draft, QStringLiteral("d-1"),
                                    std::nullopt};
    // The signal part holds its item, direction, target reference and detail, divided by |. No
    // direction reads "none", and no detail leaves the last place empty.
    EXPECT_EQ(signalKey(&reply), "action:task-1#task-1|none|d-1|#offered");
    reply.signal->direction = Dir::up;
    reply.signal->detail = QStringLiteral("ok");
    // The subject has nothing to do with the signal, so this change must leave no trace in the
    // key.
    reply.subject = QStringLiteral("Renamed");
    EXPECT_EQ(signalKey(&reply), "action:task-1#task-1|up|d-1|ok#offered");
    // An archived thread takes no signals, although `updatesOffered` is still true in the reply.
    reply.archived = true;
    EXPECT_EQ(signalKey(&reply), "action:task-1#task-1|up|d-1|ok#not-offered");
}

TEST(ThreadSignalKeyTest, ThePanelListsOnlyTheSentDrafts)
{
    ThreadDetailResponse reply;
    ActionDraft sent;
    sent.id = QStringLiteral("d-1");
    sent.title = QStringLiteral("Re: budget");
    sent.listState = DraftListState::sent;
    // Differs from the sent draft in id and list state alone, so it is the state that keeps it
    // out.
    ActionDraft active = sent;
    active.id = QStringLiteral("d-2");
    active.listState = DraftListState::active;
    // Without a reply there are no targets, even with a sent draft at hand.
    EXPECT_TRUE(signalTargets(nullptr, {sent}).empty());
    EXPECT_EQ(signalTargets(&reply, {active, sent}),
              (std::vector<SuccessSignalTarget>{{Kind::draft, QStringLiteral("d-1"), QStringLiteral("Sent draft: Re: budget")}}));
}

// The signal goes to the stand-in with every key, and the next detail reply carries it back.
TEST(ThreadSignalModelBackendTest, ASavedSignalComesBackInTheThreadsDetail)
{
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    const QString id = QStringLiteral("thr-seed-0000");
    const std::string path = "/api/private/mobile/threads/thr-seed-0000/signal";
    const ThreadEndpoints endpoints(backend.client());
    ThreadSignalModel model(id, std::make_shared<APIThreadUpdatesServer>(backend.sharedClient()));
    ThreadDetailResponse detail = runTask(endpoints.thread(id));
    ASSERT_TRUE(detail.latestItem.has_value());
    // Signals are open when the reply offers updates and the thread is not archived, the same rule
    // the signal key follows.
    model.apply(detail.latestItem, detail.signal, detail.updatesOffered && !detail.archived);
    ASSERT_TRUE(model.state().has_value());

    // Each task runs to its end before the next call, so the requests arrive in a known order:
    // thumb set, target and detail saved, thumb taken back.
    runTask(model.tap(Dir::up));
    const SuccessSignalTarget target{Kind::update, QStringLiteral("note-1"), QStringLiteral("Your update: x")};
    runTask(model.save(target, QStringLiteral(" worked ")));
    runTask(model.tap(Dir::up));

    const auto requests = backend.server().requests("PUT", path);
    ASSERT_EQ(requests.size(), 3u);
    const auto tapped = nlohmann::ordered_json::parse(requests[0].body);
    EXPECT_EQ(tapped["direction"], "up");
    EXPECT_TRUE(tapped["detail"].is_null()) << "no detail is sent as null";
    // Before the user picks a target, the signal points at the latest item, here a timeline event.
    EXPECT_EQ(tapped["targetKind"], "timeline-event");
    const auto takenBack = nlohmann::ordered_json::parse(requests[2].body);
    // The cleared thumb is sent as null, and the target and detail saved before go along with it.
    EXPECT_TRUE(takenBack["direction"].is_null());
    EXPECT_EQ(takenBack["targetKind"], "update");
    EXPECT_EQ(takenBack["detail"], "worked");
    // Two separate changes must not share an operation id.
    EXPECT_NE(tapped["operationId"], takenBack["operationId"]);

    // Read again from the server: equality with the model's state shows that nothing was lost in
    // sending, storing or decoding.
    detail = runTask(endpoints.thread(id));
    ASSERT_TRUE(detail.signal.has_value());
    EXPECT_EQ(SuccessSignalState::from(*detail.signal), *model.state());
    EXPECT_EQ(model.error(), std::nullopt);
}

} // namespace
} // namespace keldra::test
