/*
 * Stores the state of Gmail onboarding and announces its changes; the steps that drive it are left
 * to callers. Plain values go through assignChanged with their member and signal. The service,
 * connector and finishing action are replaced outright and share one signal, as do the three
 * counters.
 */
#include "email/GmailOnboardingViewModel.h"

#include "app/AppState.h"
#include "core/AssignChanged.h"

namespace keldra {

GmailOnboardingViewModel& GmailOnboardingViewModel::shared(AppState& state)
{
    // Only direct children of the state are searched, which is where the line below puts the model
    // by making the state its parent.
    if (auto* existing = state.findChild<GmailOnboardingViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new GmailOnboardingViewModel(&state);
}

void GmailOnboardingViewModel::setState(std::optional<GmailSetupState> state)
{
    assignChanged(*this, state_, std::move(state), &GmailOnboardingViewModel::stateChanged);
}

void GmailOnboardingViewModel::setIsChecking(bool checking)
{
    assignChanged(*this, isChecking_, checking, &GmailOnboardingViewModel::isCheckingChanged);
}

void GmailOnboardingViewModel::setIsWorking(bool working)
{
    assignChanged(*this, isWorking_, working, &GmailOnboardingViewModel::isWorkingChanged);
}

void GmailOnboardingViewModel::setReadFailed(bool failed)
{
    assignChanged(*this, readFailed_, failed, &GmailOnboardingViewModel::readFailedChanged);
}

void GmailOnboardingViewModel::setIsUnsupported(bool unsupported)
{
    assignChanged(*this, isUnsupported_, unsupported, &GmailOnboardingViewModel::isUnsupportedChanged);
}

void GmailOnboardingViewModel::setMessage(std::optional<QString> message)
{
    assignChanged(*this, message_, std::move(message), &GmailOnboardingViewModel::messageChanged);
}

void GmailOnboardingViewModel::setOwnerId(std::optional<QString> ownerId)
{
    assignChanged(*this, ownerId_, std::move(ownerId), &GmailOnboardingViewModel::ownerIdChanged);
}

void GmailOnboardingViewModel::setServing(std::unique_ptr<GmailOnboardingServing> serving)
{
    // The assignment destroys the previous service, so a pointer taken earlier from serving() must
    // not be used after this call. The signal goes out on each call, with no comparison, and a
    // null service is accepted too.
    serving_ = std::move(serving);
    emit dependenciesChanged();
}

void GmailOnboardingViewModel::setConnector(std::unique_ptr<GmailConnecting> connector)
{
    connector_ = std::move(connector);
    emit dependenciesChanged();
}

void GmailOnboardingViewModel::setOnFinished(FinishedAction action)
{
    // A std::function can't be compared with another, so each call notifies.
    onFinished_ = std::move(action);
    emit dependenciesChanged();
}

void GmailOnboardingViewModel::setPollInterval(std::chrono::milliseconds interval)
{
    assignChanged(*this, pollInterval_, interval, &GmailOnboardingViewModel::pollIntervalChanged);
}

void GmailOnboardingViewModel::setEpoch(qint64 epoch)
{
    // Epoch, issued and applied share countersChanged, so a listener can't tell from the signal
    // which one moved and has to read them.
    assignChanged(*this, epoch_, epoch, &GmailOnboardingViewModel::countersChanged);
}

void GmailOnboardingViewModel::setIssued(qint64 issued)
{
    assignChanged(*this, issued_, issued, &GmailOnboardingViewModel::countersChanged);
}

void GmailOnboardingViewModel::setApplied(qint64 applied)
{
    assignChanged(*this, applied_, applied, &GmailOnboardingViewModel::countersChanged);
}

} // namespace keldra
