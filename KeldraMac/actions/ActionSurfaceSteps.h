#pragma once

#include "actions/ActionSurfaceViewModel.h"
#include "api/models/ActionAPIFailure.h"

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

// What the action surface model's sources share.

extern const QString actionSurfaceTag;

// A backend reply or the failure it became; never throws.
template <class T>
struct ActionAttempt {
    std::optional<T> value;
    std::optional<ActionAPIFailure> failure;
};

template <class T>
QCoro::Task<ActionAttempt<T>> attemptAction(QCoro::Task<T> request)
{
    ActionAttempt<T> outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (...) {
        outcome.failure = ActionAPIFailure(std::current_exception());
    }
    co_return outcome;
}

// One save of the chain: later saves and callers of saveNow() wait for it to finish. Waiters
// resume from the event loop, never inside the step that finished it.
struct ActionSurfaceViewModel::SaveRun {
    bool finished = false;
    bool result = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(bool value);
    // Its result once it has finished.
    static QCoro::Task<bool> wait(std::shared_ptr<SaveRun> run);
};

} // namespace keldra
