#include "providers/PushRegistration.h"

namespace keldra {

PushRegistration& PushRegistration::shared()
{
    static PushRegistration* const instance = new PushRegistration;
    return *instance;
}

void PushRegistration::start(std::shared_ptr<APIClient> apiClient)
{
    apiClient_ = std::move(apiClient);
}

QCoro::Task<void> PushRegistration::requestAuthorization()
{
    co_return;
}

void PushRegistration::handle(Tap tap)
{
    emit tapReceived(tap);
}

} // namespace keldra
