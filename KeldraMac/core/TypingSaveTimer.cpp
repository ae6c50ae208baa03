/*
 * Runs two cancellable waits as detached coroutines, one restarted by each edit and one left
 * running from the first. Each wait has its own stop source, shared between its slot and its
 * coroutine, and whichever runs out first stops both and emits due.
 */
#include "core/TypingSaveTimer.h"

#include "core/Detached.h"

namespace keldra {

namespace {

void stopWait(std::shared_ptr<std::stop_source>& wait)
{
    if (wait)
        wait->request_stop();
    wait.reset();
}

} // namespace

TypingSaveTimer::TypingSaveTimer(ShapePause pause, QObject* parent)
    : QObject(parent), pause_(pause ? std::move(pause) : ShapePause(pauseOnTimer))
{
}

TypingSaveTimer::~TypingSaveTimer()
{
    // Wakes the waits now rather than letting them run out against a timer that is gone.
    stopWait(pauseWait_);
    stopWait(longestWait_);
}

void TypingSaveTimer::edited(std::chrono::milliseconds pause)
{
    stopWait(pauseWait_);
    startWait(pauseWait_, pause);
    // With a pause of 2 s and an edit every second, the pause never runs out, but this wait still
    // ends 5 s after the first edit.
    if (!longestWait_ && !pauseOnly_)
        startWait(longestWait_, longestWait);
    setWaiting(true);
}

void TypingSaveTimer::stop()
{
    stopWait(pauseWait_);
    stopWait(longestWait_);
    setWaiting(false);
}

void TypingSaveTimer::startWait(std::shared_ptr<std::stop_source>& slot, std::chrono::milliseconds duration)
{
    auto stop = std::make_shared<std::stop_source>();
    slot = stop;
    detach(
        this,
        [this, stop, duration, pause = pause_](Bound bound) -> QCoro::Task<void> {
            // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
            auto waiting = bound(pause(duration, stop->get_token()));
            co_await waiting;
            // A stopped wait resumes here too, and must not report due.
            if (stop->stop_requested())
                co_return;
            // Both slots are emptied before the signal, so an edit made in response starts fresh
            // waits.
            stopWait(pauseWait_);
            stopWait(longestWait_);
            emit due();
        },
        QStringLiteral("TypingSaveTimer"));
}

void TypingSaveTimer::setWaiting(bool waiting)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    emit isWaitingChanged();
}

} // namespace keldra
