// ContainerizationKernelHost: busy marks, making room, the idle watch, stopping and tear-down,
// the launch sweep and the environment reset.
#include "sandcell/ContainerizationKernelHost.h"

#include "NotebookEnvironment.h"

#include "sandcell/KernelChannel.h"
#include "sandcell/UnixSockets.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace sandcell {

namespace {

using UpkeptHost = ContainerizationKernelHost;

// Removes the container folders of machines an earlier run left behind in every installed version.
void sweepContainerFolders(const RuntimeLayout& layout)
{
    for (const QString& version : layout.installedVersions()) {
        const QString containers = layout.version(version) + QStringLiteral("/store/containers");
        const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString& name : QDir(containers).entryList(everything)) {
            if (!name.startsWith(QStringLiteral("knb-")))
                continue;
            std::error_code ignored;
            std::filesystem::remove_all(QFile::encodeName(containers + u'/' + name).toStdString(), ignored);
        }
    }
}

std::exception_ptr removeEnvironmentCaught(const NotebookFolders& folders, const QString& notebookId)
{
    try {
        NotebookEnvironment::remove(folders, notebookId);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

std::vector<QString> UpkeptHost::running() const
{
    std::vector<QString> ids;
    for (const auto& [id, session] : live_)
        ids.push_back(id);
    return ids;
}

void UpkeptHost::setBusy(const QString& notebookId, bool busy)
{
    const auto found = live_.find(notebookId);
    if (found == live_.end())
        return;
    found->second.busy = busy;
    found->second.lastUsed = clock_.now();
}

QCoro::Task<void> UpkeptHost::tearDown(Live live)
{
    if (live.info.channel)
        live.info.channel->close();
    if (live.stopMachine)
        co_await live.stopMachine();
    release(*live.around, Release::endedSession);
}

QCoro::Task<void> UpkeptHost::end(QString notebookId, SessionEndReason reason)
{
    const auto found = live_.find(notebookId);
    if (found == live_.end())
        co_return;
    Live removed = std::move(found->second);
    live_.erase(found);
    const std::shared_ptr<ContainerizationKernelHost> keep = shared_from_this();
    co_await tearDown(std::move(removed));
    if (onStopped_)
        onStopped_(notebookId, reason);
}

QCoro::Task<void> UpkeptHost::stop(const QString& notebookId, SessionEndReason reason)
{
    const QString id = notebookId;
    co_await end(id, reason);
}

QCoro::Task<void> UpkeptHost::stopAll(SessionEndReason reason)
{
    const std::vector<QString> ids = running();
    for (const QString& id : ids)
        co_await end(id, reason);
}

std::optional<QString> UpkeptHost::evictionCandidate() const
{
    std::optional<QString> oldest;
    std::chrono::steady_clock::time_point oldestUse;
    for (const auto& [id, session] : live_) {
        if (session.busy || (oldest && session.lastUsed >= oldestUse))
            continue;
        oldest = id;
        oldestUse = session.lastUsed;
    }
    return oldest;
}

QCoro::Task<void> UpkeptHost::makeRoom()
{
    while (static_cast<qint64>(live_.size()) >= settings_.maxSessions) {
        const std::optional<QString> victim = evictionCandidate();
        if (!victim)
            throw HostError::allBusy(static_cast<qint64>(live_.size()));
        co_await end(*victim, SessionEndReason::evicted);
    }
}

void UpkeptHost::startIdleWatch()
{
    if (idleWatchStarted_)
        return;
    idleWatchStarted_ = true;
    watchIdle(weak_from_this(), clock_);
}

QCoro::Task<void> UpkeptHost::watchIdle(std::weak_ptr<ContainerizationKernelHost> host, Clock clock)
{
    for (;;) {
        try {
            co_await clock.sleep(idleWatchPeriod);
        } catch (...) {
        }
        if (const std::shared_ptr<ContainerizationKernelHost> self = host.lock())
            co_await self->sweepIdle();
    }
}

QCoro::Task<void> UpkeptHost::sweepIdle()
{
    const std::chrono::steady_clock::time_point cutoff = clock_.now() - settings_.idleTimeout;
    // Each session is judged as it is when its turn comes: an earlier stop of this sweep may
    // have let it be used meanwhile.
    const std::vector<QString> ids = running();
    for (const QString& id : ids) {
        const auto session = live_.find(id);
        if (session != live_.end() && !session->second.busy && session->second.lastUsed < cutoff)
            co_await end(id, SessionEndReason::idle);
    }
}

QCoro::Task<void> UpkeptHost::sweepAtLaunch()
{
    UnixSockets::ignoreSIGPIPE();
    sockets_.prepareAndSweep();
    sweepContainerFolders(layout_);
    startIdleWatch();
    co_return;
}

QCoro::Task<void> UpkeptHost::resetEnvironment(const QString& notebookId)
{
    const QString id = notebookId;
    if (const auto start = starting_.find(id); start != starting_.end()) {
        const std::shared_ptr<Start> underWay = start->second;
        try {
            co_await awaitStart(underWay);
        } catch (...) {
        }
    }
    co_await end(id, SessionEndReason::reset);
    const NotebookFolders folders = folders_;
    const std::exception_ptr failure = co_await QtConcurrent::run(removeEnvironmentCaught, folders, id);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace sandcell
