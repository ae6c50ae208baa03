/*
 * Limits CPU and memory through cgroup files, or through calls a process makes on itself. For a
 * cgroup the calls run in order: delegatedParent() finds the folder, makeGroup() creates a limited
 * group in it, join() moves a process in, and removeGroup() deletes the group once it is empty.
 * applyInChild() needs no group and uses the CPU set the constructor worked out beforehand.
 * Failures to set up a group come back as none or false, so the caller chooses what to do.
 */
#include "SandboxLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/magic.h>

namespace sandcell {

namespace {

// The cpu.max period, the kernel's default, in microseconds.
constexpr qint64 cgroupCpuPeriod = 100000;

// Unbuffered, so the kernel's refusal of a value shows in the result of write() and not only at a
// later flush.
bool writeCgroupFile(const QString& path, const QByteArray& value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(value) == value.size();
}

bool givesToChildren(const QString& folder)
{
    QFile control(folder + QStringLiteral("/cgroup.subtree_control"));
    if (!control.open(QIODevice::ReadOnly))
        return false;
    // Split into whole names, so that "cpuset memory" does not pass for having cpu.
    const QList<QByteArray> controllers = control.readAll().simplified().split(' ');
    return controllers.contains("cpu") && controllers.contains("memory");
}

bool ownedByUser(const QString& folder)
{
    // lstat does not follow a link, so a symbolic link fails the directory test.
    struct stat status {};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid();
}

// This process's path in the unified hierarchy: the "0::" line.
std::optional<QString> ownCgroupPath(const QString& ownCgroupFile)
{
    QFile file(ownCgroupFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Dropping three characters keeps the slash: "0::/user.slice/a.scope" gives
        // "/user.slice/a.scope", ready to append to the root.
        if (line.startsWith("0::/"))
            return QString::fromUtf8(line.mid(3));
    }
    return std::nullopt;
}

bool isCgroup2(const QString& folder)
{
    struct statfs status {};
    return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && status.f_type == CGROUP2_SUPER_MAGIC;
}

} // namespace

// Takes the lowest CPUs the calling thread may use: asked for 2 with 1, 3 and 5 allowed, it picks
// 1 and 3. If fewer are allowed, it takes those. If the query fails the set stays empty, which
// applyInChild() reads as no affinity to set.
SandboxLimits::SandboxLimits(qint64 cpus, quint64 memoryBytes) : cpus_(std::max<qint64>(cpus, 1)), memoryBytes_(memoryBytes)
{
    CPU_ZERO(&affinity_);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    qint64 taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus_; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &affinity_);
            ++taken;
        }
    }
}

std::optional<QString> SandboxLimits::delegatedParent(const QString& cgroupRoot, const QString& ownCgroupFile)
{
    const std::optional<QString> own = ownCgroupPath(ownCgroupFile);
    if (!own || !isCgroup2(cgroupRoot))
        return std::nullopt;
    // The highest owned cgroup of our path is where the delegation begins; our own leaf holds
    // processes and so cannot give controllers to children.
    QString highest;
    QString path = QDir::cleanPath(cgroupRoot + *own);
    // Climbs from our own cgroup and stops at the first folder the user does not own. If our own
    // is not owned, highest stays empty and there is no delegation.
    while (path.startsWith(cgroupRoot) && ownedByUser(path)) {
        highest = path;
        if (path == cgroupRoot)
            break;
        path = QFileInfo(path).path();
    }
    if (highest.isEmpty() || !givesToChildren(highest))
        return std::nullopt;
    const QString parent = highest + QStringLiteral("/keldra-notebooks");
    if (!QDir().mkpath(parent))
        return std::nullopt;
    // The parent must pass the controllers on as well, or the groups below it would have no
    // cpu.max and memory.max to write.
    if (!givesToChildren(parent) && !writeCgroupFile(parent + QStringLiteral("/cgroup.subtree_control"), "+cpu +memory"))
        return std::nullopt;
    return parent;
}

std::optional<QString> SandboxLimits::makeGroup(const QString& parent, const QString& name) const
{
    const QString group = parent + QLatin1Char('/') + name;
    // mkdir fails on an existing folder, so two sandboxes of the same name cannot end up sharing a
    // group.
    if (!QDir().mkdir(group))
        return std::nullopt;
    // Quota, then period: 2 CPUs give "200000 100000", 200 ms of CPU time in every 100 ms.
    const QByteArray cpu = QByteArray::number(cpus_ * cgroupCpuPeriod) + ' ' + QByteArray::number(cgroupCpuPeriod);
    if (!writeCgroupFile(group + QStringLiteral("/cpu.max"), cpu)
        || !writeCgroupFile(group + QStringLiteral("/memory.max"), QByteArray::number(memoryBytes_))) {
        removeGroup(group);
        return std::nullopt;
    }
    // Swap would only let the limit be passed slowly; not every kernel offers the file.
    writeCgroupFile(group + QStringLiteral("/memory.swap.max"), "0");
    return group;
}

bool SandboxLimits::join(const QString& group, qint64 pid)
{
    return writeCgroupFile(group + QStringLiteral("/cgroup.procs"), QByteArray::number(pid));
}

void SandboxLimits::removeGroup(const QString& group)
{
    ::rmdir(QFile::encodeName(group).constData());
}

void SandboxLimits::applyInChild() const noexcept
{
    if (CPU_COUNT(&affinity_) > 0)
        ::sched_setaffinity(0, sizeof affinity_, &affinity_);
    // Soft and hard limit are equal, so an unprivileged process cannot raise its own again.
    const rlimit memory{memoryBytes_, memoryBytes_};
    ::setrlimit(RLIMIT_AS, &memory);
}

} // namespace sandcell
