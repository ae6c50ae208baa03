#include "providers/PushRegistration.h"

namespace keldra {

PushRegistration& PushRegistration::shared()
{
    static PushRegistration* const instance = new PushRegistration;
    return *instance;
}

const std::vector<UserNotificationCenter::Category>& PushRegistration::fixedCategories()
{
    static const std::vector<UserNotificationCenter::Category> categories = {
        {QStringLiteral("IMPORT_READY"), {}},
        {QStringLiteral("DESIGN_READY"), {}},
        {QStringLiteral("DAILY_DIGEST"), {}},
        {QStringLiteral("DAILY_DIGEST_LISTEN"), {{QStringLiteral("LISTEN"), QStringLiteral("Listen")}}},
    };
    return categories;
}

void PushRegistration::publishCategories(UserNotificationCenter& center)
{
    std::vector<UserNotificationCenter::Category> categories = fixedCategories();
    for (const auto& [identifier, local] : localCategories)
        categories.push_back(local.category);
    center.setNotificationCategories(std::move(categories));
    connect(&center, &UserNotificationCenter::actionInvoked, this, &PushRegistration::answer, Qt::UniqueConnection);
}

void PushRegistration::answer(const QString&, const QString& categoryIdentifier, const QString& action)
{
    const auto local = localCategories.find(categoryIdentifier);
    if (local != localCategories.end() && local->second.handle)
        local->second.handle(action);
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
