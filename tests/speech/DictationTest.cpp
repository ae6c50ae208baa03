/*
 * Runs the dictation controller with a fake engine, a recording editor target and a clock that the
 * tests move by hand. Each test starts the controller, plays the engine by sending updates through
 * the handler the controller gave it, and then checks the state and the calls made on the editor.
 * An engine serves one phrase: after a final or an end the controller stops it and asks the
 * factory for the next.
 */
#include "speech/Dictation.h"

#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QCoroTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using Kind = Dictation::State::Kind;

// Records what the controller asks of the editor.
struct RecordingTarget final : DictationTextTarget {
    // Points into the fixture because the controller receives the target through a factory; the
    // log stays readable when the target is gone.
    QStringList* calls;
    explicit RecordingTarget(QStringList* log) : calls(log) {}
    void showPartial(const QString& w) override { *calls << "partial:" + w; }
    void commitFinal(const QString& w) override { *calls << "final:" + w; }
    void resetPhrase() override { *calls << "reset"; }
    void commitShown() override { *calls << "shown"; }
};

// Keeps the handler from start so that a test can speak as the engine. stop only sets a flag and
// leaves the handler in place, which lets tests send updates that arrive too late.
struct FakeEngine final : DictationEngine {
    DictationEngine::UpdateHandler handler;
    bool stopped = false;
    std::optional<QString> failStart;
    void start(UpdateHandler onUpdate) override
    {
        // Throws before the handler is stored, so an engine that failed to start has nobody to
        // report to.
        if (failStart)
            throw DictationError::unavailable(*failStart);
        handler = std::move(onUpdate);
    }
    void stop() override { stopped = true; }
};

class DictationTest : public ::testing::Test {
protected:
    Dictation::TargetFactory target()
    {
        return [this] { return std::make_unique<RecordingTarget>(&calls); };
    }
    // The default authorizer grants access without waiting, so start runs through with no delay.
    std::unique_ptr<Dictation> make(Dictation::Authorizer authorize = [] () -> QCoro::Task<Dictation::Access> { co_return Dictation::Access::grant(); })
    {
        return std::make_unique<Dictation>(
            [this] {
                auto engine = std::make_unique<FakeEngine>();
                // Read each time an engine is made, so a test can change it between two starts of
                // the same controller.
                engine->failStart = nextStartFails;
                // The list does not own the engines; the controller does. Tests still read an
                // engine after it was replaced or stopped, so they rely on it not being destroyed
                // at once.
                engines.push_back(engine.get());
                return engine;
            },
            std::move(authorize), clock);
    }
    // Delivered as an engine does: from the event loop.
    static void report(FakeEngine* engine, DictationUpdate update) { engine->handler(std::move(update)); }

    QStringList calls;
    std::vector<FakeEngine*> engines;
    std::optional<QString> nextStartFails;
    test::TestClock clock;
};

TEST_F(DictationTest, UpdatesReachTheEditorAndEachPhraseGetsANewEngine)
{
    auto dictation = make();
    int changes = 0;
    QObject::connect(dictation.get(), &Dictation::stateChanged, [&] { ++changes; });
    runTask(dictation->start(target()));
    ASSERT_EQ(dictation->state().kind, Kind::listening);
    // Taken after the start so that only changes caused by restarts would show up later.
    const int listeningChanges = changes;

    report(engines[0], DictationUpdate::partial("hel"));
    report(engines[0], DictationUpdate::final("hello"));
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_TRUE(engines[0]->stopped);
    report(engines[0], DictationUpdate::partial("late")); // the replaced engine is not heard
    report(engines[1], DictationUpdate::ended());
    // The partial and final of the first engine come first, then the reset for its phrase. The
    // late partial leaves no trace. The end of the second engine keeps the shown words and resets,
    // even though it had sent none.
    EXPECT_EQ(calls, (QStringList{"partial:hel", "final:hello", "reset", "shown", "reset"}));
    EXPECT_EQ(dictation->state().kind, Kind::listening);
    EXPECT_EQ(changes, listeningChanges) << "a restart is not a change";

    report(engines[2], DictationUpdate::partial("half"));
    // Stopping in the middle of a phrase keeps the words already on display instead of removing
    // them.
    dictation->stop();
    EXPECT_EQ(calls.last(), "shown");
    EXPECT_TRUE(engines[2]->stopped);
    EXPECT_EQ(dictation->state().kind, Kind::off);
    report(engines[2], DictationUpdate::partial("after stop"));
    EXPECT_EQ(calls.last(), "shown");
}

TEST_F(DictationTest, FiveQuickRestartsGiveUpButSlowOnesNeverAddUp)
{
    auto dictation = make();
    runTask(dictation->start(target()));
    // Ends come at 0, 400, 800 and 1200 ms and are tolerated; the fifth, at 1600 ms, makes the
    // controller give up.
    for (int i = 0; i < 4; ++i) {
        // Each end adds an engine to the list, so back() has to be looked up anew to reach the one
        // being listened to.
        report(engines.back(), DictationUpdate::ended());
        clock.advance(400ms);
    }
    EXPECT_EQ(dictation->state().kind, Kind::listening);
    report(engines.back(), DictationUpdate::ended());
    EXPECT_EQ(dictation->state(), Dictation::State::unavailable(Dictation::couldNotHearMessage));

    auto slow = make();
    runTask(slow->start(target()));
    // At 500 ms apart, five ends span 2000 ms and do not count as quick, so even twenty leave it
    // listening.
    for (int i = 0; i < 20; ++i) {
        report(engines.back(), DictationUpdate::ended());
        clock.advance(500ms);
    }
    EXPECT_EQ(slow->state().kind, Kind::listening);
}

TEST_F(DictationTest, FailuresAndRefusalsEndInTheirMessage)
{
    const QString failure = "Dictation stopped: the device broke";
    {
        auto dictation = make();
        runTask(dictation->start(target()));
        report(engines.back(), DictationUpdate::partial("a"));
        report(engines.back(), DictationUpdate::failed(failure));
        EXPECT_EQ(dictation->state(), Dictation::State::unavailable(failure));
        EXPECT_EQ(calls.last(), "shown");
        // stop must not turn a failure into off, or the reason would vanish before the user could
        // read it.
        dictation->stop();
        EXPECT_EQ(dictation->state(), Dictation::State::unavailable(failure)) << "stop keeps the message";
    }
    {
        nextStartFails = "No microphone is available.";
        auto dictation = make();
        runTask(dictation->start(target()));
        EXPECT_EQ(dictation->state(), Dictation::State::unavailable("No microphone is available."));
        nextStartFails.reset();
        runTask(dictation->start(target()));
        EXPECT_EQ(dictation->state().kind, Kind::listening) << "a new start is allowed";
    }
    {
        auto dictation = make([]() -> QCoro::Task<Dictation::Access> { co_return Dictation::Access::deny("mic"); });
        runTask(dictation->start(target()));
        EXPECT_EQ(dictation->state(), Dictation::State::denied("mic"));
    }
    {
        auto dictation = make();
        // An empty factory means there is no editor to write to, so start leaves the state at off
        // and reports no error.
        runTask(dictation->start({}));
        EXPECT_EQ(dictation->state().kind, Kind::off) << "no editor";
    }
}

TEST_F(DictationTest, StopDuringTheAccessCheckWinsOverGrantButNotOverDenial)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        engines.clear();
        // The timer makes the check wait, so that stop can come in between. The lambda must
        // outlive the coroutine, since granted is read from its capture after the wait.
        auto dictation = make([granted]() -> QCoro::Task<Dictation::Access> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(10ms);
            co_await timer;
            co_return granted ? Dictation::Access::grant() : Dictation::Access::deny("mic");
        });
        // A QCoro task runs at once up to its first wait, so the state is already starting when
        // this call returns.
        QCoro::Task<void> starting = dictation->start(target());
        EXPECT_EQ(dictation->state().kind, Kind::starting);
        runTask(dictation->start(target())); // ignored while starting
        dictation->stop();
        EXPECT_EQ(dictation->state().kind, Kind::off);
        // Lets the timer fire and the first start finish. A grant that arrives after stop is
        // dropped, but a denial is still shown.
        runTask(std::move(starting));
        EXPECT_EQ(dictation->state().kind, granted ? Kind::off : Kind::denied);
        EXPECT_TRUE(engines.empty());
    }
}

} // namespace
} // namespace keldra
