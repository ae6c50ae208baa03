#include "platform/ProcessHandle.h"

#include <QByteArray>
#include <QFile>

// glibc 2.36's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <csignal>
#include <ctime>
#include <unistd.h>
#include <utility>

namespace keldra {

namespace {

// The 22nd field of /proc/<pid>/stat: clock ticks from boot to the start. The second field, the
// command name in parentheses, may itself hold spaces and parentheses: count from the last ")".
std::optional<unsigned long long> processStartTicks(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ")": the state is field 3, so the start time is the 20th field from here.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr int startField = 22 - 3;
    if (fields.size() <= startField)
        return std::nullopt;
    bool ok = false;
    const unsigned long long ticks = fields[startField].toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

double secondsOf(clockid_t clock)
{
    timespec time{};
    ::clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

} // namespace

std::optional<ProcessHandle> ProcessHandle::open(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const int descriptor = ::pidfd_open(pid, 0);
    if (descriptor < 0)
        return std::nullopt;
    return ProcessHandle(pid, descriptor);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_)
    , descriptor_(std::exchange(other.descriptor_, -1))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        pid_ = other.pid_;
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

ProcessHandle::~ProcessHandle()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool ProcessHandle::isAlive() const
{
    return descriptor_ >= 0 && ::pidfd_send_signal(descriptor_, 0, nullptr, 0) == 0;
}

bool ProcessHandle::signal(int number) const
{
    return descriptor_ >= 0 && ::pidfd_send_signal(descriptor_, number, nullptr, 0) == 0;
}

std::optional<double> ProcessHandle::startTime() const
{
    return startTimeOf(pid_);
}

// Procfs counts the start from boot on the boot clock (suspend included); the boot instant in
// wall time is now on the real-time clock less the boot clock's reading.
std::optional<double> ProcessHandle::startTimeOf(pid_t pid)
{
    const auto ticks = processStartTicks(pid);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || perSecond <= 0)
        return std::nullopt;
    const double bootedAt = secondsOf(CLOCK_REALTIME) - secondsOf(CLOCK_BOOTTIME);
    return bootedAt + double(*ticks) / double(perSecond);
}

} // namespace keldra
