/*
 * Reports whether the runtime a manifest describes is already prepared in the runtime folder,
 * without ever preparing it. The constructor reads the manifest once and takes a first look;
 * ensureReady() looks again and passes the result to report(), which stores it and tells the
 * observers. The lock guards the state and the observer list, and callbacks run after it is
 * released.
 */
#include "notebooks/DevelopmentProvisioner.h"

#include <sandcell/ContainerizationKernelHost.h>
#include <sandcell/PreparedRuntime.h>
#include <sandcell/RuntimeRecordError.h>

#include <QFile>

#include <stdexcept>

namespace keldra {

namespace {

// Manifests are small; a larger file is not one.
constexpr qint64 maxManifestBytes = 1 << 20;

sandcell::RuntimeManifest readDevelopmentManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxManifestBytes)
        throw std::runtime_error("The notebook runtime's manifest cannot be read.");
    sandcell::RuntimeManifest manifest;
    try {
        manifest = sandcell::RuntimeManifest::decoded(file.readAll());
    } catch (const sandcell::RuntimeRecordError&) {
        throw std::runtime_error("The notebook runtime's manifest is not one this app can read.");
    }
    if (manifest.bridgeProtocol != sandcell::ContainerizationKernelHost::bridgeProtocolVersion)
        throw std::runtime_error("The notebook runtime's manifest is for another version of this app.");
    return manifest;
}

} // namespace

// look() runs in the initializer list and reads the manifest, layout and sandbox problem, so
// state_ must stay declared after those three members.
DevelopmentProvisioner::DevelopmentProvisioner(const QString& manifestPath, sandcell::RuntimeLayout layout,
                                               std::optional<QString> sandboxProblem)
    : manifest_(readDevelopmentManifest(manifestPath)), layout_(std::move(layout)),
      sandboxProblem_(std::move(sandboxProblem)), state_(look())
{
}

DevelopmentProvisioner::State DevelopmentProvisioner::look() const
{
    if (sandboxProblem_)
        return Unsupported{*sandboxProblem_};
    try {
        sandcell::PreparedRuntime runtime = sandcell::PreparedRuntime::read(layout_, manifest_.runtimeVersion);
        // A record of the right version can still hold a different manifest; that counts as not
        // set up, just like a record that cannot be read.
        if (runtime.manifest == manifest_)
            return Ready{std::move(runtime)};
    } catch (const sandcell::RuntimeRecordError&) {
    }
    return NeedsSetup{0};
}

DevelopmentProvisioner::State DevelopmentProvisioner::state() const
{
    const std::lock_guard guard(lock_);
    return state_;
}

void DevelopmentProvisioner::observe(std::function<void(State)> callback)
{
    State now;
    {
        const std::lock_guard guard(lock_);
        observers_.push_back(callback);
        now = state_;
    }
    // Called outside the lock, since a callback that asks for state() would otherwise block on the
    // mutex its own thread holds.
    callback(now);
}

void DevelopmentProvisioner::report(const State& state)
{
    std::vector<std::function<void(State)>> observers;
    {
        const std::lock_guard guard(lock_);
        state_ = state;
        observers = observers_;
    }
    for (const auto& observer : observers)
        observer(state);
}

QCoro::Task<void> DevelopmentProvisioner::ensureReady()
{
    State found = look();
    // Nothing here can do the setup, so a missing runtime becomes a failure with a message.
    if (std::holds_alternative<NeedsSetup>(found))
        found = Failed{notPrepared, std::nullopt};
    // Observers hear of the failure before the throw ends the call.
    report(found);
    if (const auto* failed = std::get_if<Failed>(&found))
        throw std::runtime_error(failed->message.toStdString());
    if (const auto* unsupported = std::get_if<Unsupported>(&found))
        throw std::runtime_error(unsupported->reason.toStdString());
    // This makes the function a coroutine, so the exceptions above reach the caller through the
    // awaited task.
    co_return;
}

} // namespace keldra
