#pragma once

#include "core/ShapePause.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <stop_token>

namespace keldra {

// When an editor saves what is being typed: after a pause in typing, and, while the typing goes on
// without one, no later than `longestWait` after the first edit that no save has taken yet, so that
// someone who types on and on still has their text saved. Main thread only.
class TypingSaveTimer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds longestWait{5000};

    explicit TypingSaveTimer(ShapePause pause = pauseOnTimer, QObject* parent = nullptr);
    ~TypingSaveTimer() override;

    // Tests drive the waits through their own pause.
    void setPause(ShapePause pause) { pause_ = std::move(pause); }
    // For an editor whose text is saved only after a pause, however long the typing goes on.
    void waitForPauseOnly() { pauseOnly_ = true; }

    // An edit: restarts the wait for a pause of that length, and starts the longest wait unless one
    // runs already or the timer waits for a pause only.
    void edited(std::chrono::milliseconds pause);
    // Ends both waits without `due`: the caller saved now, or drops the edits. The next edit starts
    // a new longest wait.
    void stop();
    // An edit was made since the last stop(). Stays true after `due` until the owner stops the timer,
    // so that an owner that could not save yet still sees the edit waiting.
    bool isWaiting() const { return waiting_; }

signals:
    // One of the waits ran out; the other has been stopped.
    void due();
    void isWaitingChanged();

private:
    void startWait(std::shared_ptr<std::stop_source>& slot, std::chrono::milliseconds duration);
    void setWaiting(bool waiting);

    ShapePause pause_;
    std::shared_ptr<std::stop_source> pauseWait_;
    std::shared_ptr<std::stop_source> longestWait_;
    bool waiting_ = false;
    bool pauseOnly_ = false;
};

} // namespace keldra
