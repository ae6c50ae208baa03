#include "RemoteLog.h"

#include <mutex>

namespace keldra {

namespace {
std::mutex installedMutex;
std::shared_ptr<RemoteLog> installed;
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

} // namespace keldra
