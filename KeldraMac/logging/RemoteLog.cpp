#include "RemoteLog.h"

#include <mutex>

namespace keldra {

namespace {
std::mutex installedMutex;
std::shared_ptr<RemoteLog> installed;
std::optional<QString> currentUserId;
} // namespace

void RemoteLog::install(std::shared_ptr<RemoteLog> log)
{
    std::lock_guard lock(installedMutex);
    installed = std::move(log);
}

std::shared_ptr<RemoteLog> RemoteLog::current()
{
    std::lock_guard lock(installedMutex);
    return installed;
}

void RemoteLog::setUserId(std::optional<QString> userId)
{
    std::lock_guard lock(installedMutex);
    currentUserId = std::move(userId);
}

std::optional<QString> RemoteLog::userId()
{
    std::lock_guard lock(installedMutex);
    return currentUserId;
}

} // namespace keldra
