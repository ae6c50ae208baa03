/*
 * Caches the login item's status and passes changes on to the service, which is the autostart
 * entry unless the caller supplies another. The status is read back from the service after a
 * change rather than assumed from the request.
 */
#include "LaunchAtLoginModel.h"

#include "settings/MainAppLoginItem.h"

#include <QCoreApplication>

namespace keldra {

LaunchAtLoginModel::LaunchAtLoginModel(std::unique_ptr<LoginItemControlling> service, QObject* parent)
    : QObject(parent), service_(service ? std::move(service) : std::make_unique<MainAppLoginItem>()),
      status_(service_->status())
{
}

LaunchAtLoginModel::~LaunchAtLoginModel() = default;

void LaunchAtLoginModel::setEnabled(bool enabled)
{
    setErrorMessage(std::nullopt);
    const std::optional<QString> failure = enabled ? service_->registerItem() : service_->unregisterItem();
    if (failure)
        setErrorMessage(QStringLiteral("Couldn't change the login item: ") + *failure);
    // Runs after a failure too, since the item's real state is what counts.
    refresh();
}

void LaunchAtLoginModel::refresh()
{
    const LoginItemControlling::Status current = service_->status();
    if (current == status_)
        return;
    status_ = current;
    emit statusChanged();
}

void LaunchAtLoginModel::openLoginItemsSettings()
{
    service_->openLoginItemsSettings();
}

bool LaunchAtLoginModel::launchedAsLoginItem(const QStringList& arguments)
{
    // The first argument is the program's own path and is skipped.
    return arguments.mid(1).contains(QLatin1String(MainAppLoginItem::launchArgument));
}

bool LaunchAtLoginModel::launchedAsLoginItem()
{
    return launchedAsLoginItem(QCoreApplication::arguments());
}

void LaunchAtLoginModel::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

} // namespace keldra
