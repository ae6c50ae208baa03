/*
 * Runs a dictation session as a small state machine. start() waits for the access check, makes the
 * text target and enters beginPhrase(), which builds one engine per phrase. The engine's updates
 * come back through handle(), which writes them to the target and, after a finished or resultless
 * phrase, calls restart() to bring in the next engine. stop(), a failure or too many quick
 * restarts end the loop and drop both engine and target.
 */
#include "speech/Dictation.h"

#include "audio/AudioRecorder.h"
#include "core/Detached.h"
#include "speech/SpeechDictationEngine.h"

#include <QPointer>

namespace keldra {

Dictation::Dictation(EngineFactory makeEngine, Authorizer authorize, const Clock& now, QObject* parent)
    : QObject(parent), makeEngine_(std::move(makeEngine)), authorize_(std::move(authorize)), now_(now)
{
}

Dictation::~Dictation()
{
    if (engine_)
        engine_->stop();
}

void Dictation::setState(State state)
{
    // Equal states emit nothing, so a new phrase in a running session sets listening again without
    // a signal.
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> Dictation::start(TargetFactory into)
{
    if (state_.kind == State::Kind::starting || state_.kind == State::Kind::listening)
        co_return;
    setState(State::starting());
    const Bound bound(this);
    const Access access = co_await bound(authorize_());
    if (!access.granted) {
        // Shown even when dictation was stopped during the check: the user has to act on it.
        setState(State::denied(access.message));
        co_return;
    }
    // A stop() during the check has set the state to off; the granted access must not revive that
    // session.
    if (state_.kind != State::Kind::starting)
        co_return;
    inserter_ = into ? into() : nullptr;
    if (!inserter_) {
        setState(State::off());
        co_return;
    }
    restarts_.clear();
    beginPhrase();
}

void Dictation::beginPhrase()
{
    engine_ = makeEngine_();
    const std::uint64_t serial = ++engineSerial_;
    QPointer<Dictation> self(this);
    try {
        engine_->start([self, serial](DictationUpdate update) {
            if (self)
                self->handle(serial, update);
        });
    } catch (const DictationError& error) {
        engine_.reset();
        inserter_.reset();
        setState(State::unavailable(error.userMessage()));
        return;
    } catch (const std::exception&) {
        engine_.reset();
        inserter_.reset();
        setState(State::unavailable(couldNotStartMessage));
        return;
    }
    setState(State::listening());
}

void Dictation::handle(std::uint64_t engineSerial, const DictationUpdate& update)
{
    // Updates are queued, so one from a replaced engine can still arrive: while engine 3 runs, an
    // update with serial 2 is dropped here.
    if (!engine_ || engineSerial != engineSerial_ || !inserter_)
        return;
    switch (update.kind) {
    case DictationUpdate::Kind::partial:
        inserter_->showPartial(update.text);
        break;
    case DictationUpdate::Kind::final:
        inserter_->commitFinal(update.text);
        inserter_->resetPhrase();
        restart();
        break;
    case DictationUpdate::Kind::failed:
        inserter_->commitShown();
        endEngine();
        inserter_.reset();
        setState(State::unavailable(update.text));
        break;
    case DictationUpdate::Kind::ended:
        inserter_->commitShown();
        inserter_->resetPhrase();
        restart();
        break;
    }
}

// A recogniser that keeps ending at once hears nothing: after the fifth restart within two
// seconds dictation gives up rather than spin.
void Dictation::restart()
{
    const auto t = now_.monotonicNow();
    // Times two seconds old or more fall out. Restarts at 0, 0.3, 0.6, 0.9 and 1.2 s leave five
    // entries and end the session; at 0, 0.5, 1, 1.5 and 2 s the first has just expired, four
    // remain and dictation goes on.
    std::erase_if(restarts_, [t](auto earlier) { return !(t - earlier < std::chrono::seconds(2)); });
    restarts_.push_back(t);
    endEngine();
    if (restarts_.size() > 4) {
        inserter_.reset();
        setState(State::unavailable(couldNotHearMessage));
        return;
    }
    beginPhrase();
}

// The engine may be the one whose update is being handled: it goes once the event loop is back.
void Dictation::endEngine()
{
    if (!engine_)
        return;
    engine_->stop();
    // The move leaves engine_ null, so handle() ignores updates until beginPhrase() sets a new
    // engine.
    std::shared_ptr<DictationEngine> ended(std::move(engine_));
    QMetaObject::invokeMethod(this, [ended] {}, Qt::QueuedConnection);
}

void Dictation::stop()
{
    if (inserter_)
        inserter_->commitShown();
    endEngine();
    inserter_.reset();
    // A denied or unavailable state is kept, so stopping does not wipe its message.
    if (state_.kind == State::Kind::starting || state_.kind == State::Kind::listening)
        setState(State::off());
}

Dictation::EngineFactory Dictation::defaultMakeEngine()
{
    return [] { return std::make_unique<SpeechDictationEngine>(QLocale()); };
}

Dictation::Authorizer Dictation::defaultAuthorize()
{
    return []() -> QCoro::Task<Access> {
        const bool microphone = co_await AudioRecorder::requestMicrophoneAccess();
        co_return microphone ? Access::grant() : Access::deny(microphoneMessage);
    };
}

} // namespace keldra
