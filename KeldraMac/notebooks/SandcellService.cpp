#include "notebooks/SandcellService.h"

namespace keldra {

SandcellService& SandcellService::shared()
{
    static SandcellService* service = new SandcellService;
    return *service;
}

void SandcellService::setHasActiveWork(bool active)
{
    if (active == hasActiveWork_)
        return;
    hasActiveWork_ = active;
    emit hasActiveWorkChanged(active);
}

void SandcellService::setRuntimeState(RuntimeState state)
{
    if (state == runtimeState_)
        return;
    runtimeState_ = state;
    emit runtimeStateChanged();
}

std::optional<LocalPythonStatus> SandcellService::chatPythonStatus() const
{
    const auto notReady = [](const char* reason, const char* fix) {
        return LocalPythonStatus{false, QString::fromLatin1(reason), QString::fromUtf8(fix)};
    };
    switch (runtimeState_) {
    case RuntimeState::prepared:
        return LocalPythonStatus{true, std::nullopt, std::nullopt};
    case RuntimeState::notSetUp:
        return notReady("python_not_set_up", "Set up Python in Settings \u203A Setup to run Python in chat.");
    case RuntimeState::settingUp:
        return notReady("python_setting_up", "Python is being set up on this Mac. Try again in a moment.");
    case RuntimeState::setupFailed:
        return notReady("python_setup_failed", "Setting up Python failed. Try again in Settings \u203A Setup.");
    case RuntimeState::unsupported:
        return notReady("python_unsupported", "Python notebooks cannot run on this computer.");
    }
    return std::nullopt;
}

void SandcellService::launch(std::shared_ptr<APIClient> apiClient)
{
    apiClient_ = std::move(apiClient);
}

QCoro::Task<void> SandcellService::shutdown(std::chrono::milliseconds)
{
    co_return;
}

} // namespace keldra
