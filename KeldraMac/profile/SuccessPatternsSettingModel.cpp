/*
 * Keeps one on/off setting in step with the backend. A load has to succeed before setEnabled does
 * anything; setEnabled then shows the new choice at once, sends it, and settles on the backend's
 * answer or the earlier value. Both coroutines compare their client with the current one after
 * waiting, to recognise a reply that has become stale.
 */
#include "profile/SuccessPatternsSettingModel.h"

#include "core/Detached.h"

namespace keldra {

namespace {

using Kind = SuccessPatternOutcomeKind;

} // namespace

void SuccessPatternsSettingModel::setClient(std::shared_ptr<SuccessPatternsClient> client)
{
    client_ = std::move(client);
    emit changed();
}

// Signals once for the three values together, and not at all when none of them differs.
void SuccessPatternsSettingModel::update(bool enabled, bool saving, std::optional<QString> failure)
{
    if (enabled == enabled_ && saving == saving_ && failure == failure_)
        return;
    enabled_ = enabled;
    saving_ = saving;
    failure_ = std::move(failure);
    emit changed();
}

QCoro::Task<void> SuccessPatternsSettingModel::load()
{
    // The copy keeps the client alive across the wait and is what the reply is checked against.
    const std::shared_ptr<SuccessPatternsClient> client = client_;
    if (!client)
        co_return;
    const Bound bound(this);
    auto reading = client->settings();
    const SuccessPatternOutcome<SuccessPatternSettings> outcome = co_await bound(std::move(reading));
    if (client != client_)
        co_return;
    if (outcome.kind != Kind::ok) {
        update(enabled_, saving_, QStringLiteral("Could not load this setting."));
        co_return;
    }
    loaded_ = true;
    update(outcome.value->enabled, saving_, std::nullopt);
    // update does not look at loaded_, so a first load that returns the default value would
    // otherwise go unannounced.
    emit changed();
}

QCoro::Task<void> SuccessPatternsSettingModel::setEnabled(bool on)
{
    const std::shared_ptr<SuccessPatternsClient> client = client_;
    if (!client || !loaded_ || saving_)
        co_return;
    // Kept for a failed save: switching false to true shows true while saving, then false again
    // with the failure.
    const bool previous = enabled_;
    update(on, true, std::nullopt);
    const Bound bound(this);
    auto saving = client->updateSettings(on);
    const SuccessPatternOutcome<SuccessPatternSettings> outcome = co_await bound(std::move(saving));
    // saving_ must be cleared even for a dropped reply, or setEnabled would refuse further
    // changes.
    if (client != client_) {
        update(enabled_, false, failure_);
        co_return;
    }
    if (outcome.kind != Kind::ok) {
        update(previous, false, QStringLiteral("Could not save the setting. Try again."));
        co_return;
    }
    note_ = on ? QStringLiteral("On. Keldra will look through your recent work; patterns it finds appear on your Profile for you to review.")
               : QStringLiteral("Off. Your patterns and reviews are kept for if you turn it back on.");
    update(outcome.value->enabled, false, failure_);
    // note_ is outside what update compares, so its change is signalled here.
    emit changed();
}

} // namespace keldra
