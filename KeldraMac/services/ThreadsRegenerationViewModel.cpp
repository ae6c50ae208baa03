/*
 * Keeps the state the screen shows and signals only real changes. Each setter compares, stores and
 * then emits, so a slot that reads the getter already sees the new value. Setting an equal value
 * is silent, which also stops a slot that sets it back from looping.
 */
#include "services/ThreadsRegenerationViewModel.h"

namespace keldra {

ThreadsRegenerationViewModel::ThreadsRegenerationViewModel(std::shared_ptr<APIClient> api,
                                                           std::chrono::seconds busyInterval,
                                                           std::chrono::seconds idleInterval, QObject* parent)
    : QObject(parent)
    , api_(std::move(api))
    , busyInterval_(busyInterval)
    , idleInterval_(idleInterval)
{
}

void ThreadsRegenerationViewModel::setStatus(std::optional<ThreadsRegenerationStatus> status)
{
    if (status_ == status)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void ThreadsRegenerationViewModel::setStarting(bool starting)
{
    if (isStarting_ == starting)
        return;
    isStarting_ = starting;
    emit isStartingChanged();
}

void ThreadsRegenerationViewModel::setLoadError(std::optional<QString> error)
{
    if (loadError_ == error)
        return;
    loadError_ = std::move(error);
    emit loadErrorChanged();
}

// Kept apart from the load error: setting or clearing one leaves the other alone.
void ThreadsRegenerationViewModel::setStartError(std::optional<QString> error)
{
    if (startError_ == error)
        return;
    startError_ = std::move(error);
    emit startErrorChanged();
}

} // namespace keldra
