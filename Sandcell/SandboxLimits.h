#pragma once

#include <QString>

#include <QtGlobal>
#include <optional>

#include <sched.h>

namespace sandcell {

// The CPU and memory a notebook sandbox may use. Where the user's cgroup v2 tree is delegated to
// them, the sandbox runs in a cgroup of its own with cpu.max and memory.max; elsewhere its
// processes are held to the CPUs by affinity and to the memory by an address-space limit each.
class SandboxLimits {
public:
    SandboxLimits(qint64 cpus, quint64 memoryBytes);

    // The cgroup folder new sandbox groups go under: "keldra-notebooks" in the highest cgroup of
    // this process's own path that this user owns, when that is on cgroup v2 with the cpu and
    // memory controllers given to its children. Created when missing; none when not delegated.
    static std::optional<QString> delegatedParent(const QString& cgroupRoot = QStringLiteral("/sys/fs/cgroup"),
                                                  const QString& ownCgroupFile = QStringLiteral("/proc/self/cgroup"));
    // A new group named name under the parent with these limits; none when it cannot be made.
    std::optional<QString> makeGroup(const QString& parent, const QString& name) const;
    // Moves a process into a group; false when the kernel refuses.
    static bool join(const QString& group, qint64 pid);
    // Removes an emptied group; failures are ignored.
    static void removeGroup(const QString& group);

    // In a child between fork and exec, where only async-signal-safe calls may run: the affinity
    // and the address-space limit, used where no group holds the sandbox.
    void applyInChild() const noexcept;

private:
    qint64 cpus_;
    quint64 memoryBytes_;
    cpu_set_t affinity_;
};

} // namespace sandcell
