/*
 * Forks the sandbox program and follows it with two threads, one draining its output and one
 * waiting for its end. start() prepares descriptors and argv before the fork; the child then
 * blocks on a pipe until the parent has put it into its cgroup and closes the writing end. The
 * threads and callers meet in exited_, which reap() sets under lock_ and signal(), hasExited() and
 * stop() go by. Destroying the object kills the process and waits for both threads.
 */
#include "SandboxProcess.h"

#include "FileLogWriter.h"
#include "SandboxCommand.h"
#include "SandboxLimits.h"
#include "Sleep.h"
#include "sandcell/UnixSockets.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sandcell {

namespace {

constexpr auto sandboxPollPause = std::chrono::milliseconds(20);
// Descriptors handed to the child are first moved above the ones it will use.
constexpr int sandboxHighDescriptor = 10;

// The copy gets the lowest free number from 10 up and closes on exec; fd itself stays open and
// remains its owner's. A launch descriptor left at -1 fails here, before the fork.
Descriptor lifted(int fd)
{
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, sandboxHighDescriptor);
    if (moved < 0)
        throw UnixSockets::posixError(errno, EIO);
    return Descriptor(moved);
}

// argv as the child needs it, made before the fork: the child may not allocate.
struct SandboxArgv {
    std::vector<QByteArray> texts;
    std::vector<char*> pointers;

    explicit SandboxArgv(const QString& program, const QStringList& arguments)
    {
        texts.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            texts.push_back(argument.toUtf8());
        // Taken only once texts is complete. The pointers reach into its buffers, so this object
        // must live until the exec.
        for (QByteArray& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
};

struct SandboxChildDescriptors {
    Descriptor input;
    Descriptor outputRead;
    Descriptor outputWrite;
    Descriptor kernel;
    Descriptor seccomp;
    Descriptor syncRead;
    Descriptor syncWrite;
};

SandboxChildDescriptors sandboxDescriptors(const SandboxProcess::Launch& launch)
{
    SandboxChildDescriptors fds;
    fds.input = Descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int output[2];
    int sync[2];
    if (!fds.input.isOpen() || ::pipe2(output, O_CLOEXEC) != 0)
        throw UnixSockets::posixError(errno, EIO);
    fds.outputRead = Descriptor(output[0]);
    Descriptor write(output[1]);
    if (::pipe2(sync, O_CLOEXEC) != 0)
        throw UnixSockets::posixError(errno, EIO);
    fds.syncRead = lifted(sync[0]);
    ::close(sync[0]);
    // This one can keep its number, as the child closes it before filling descriptors 0 to 4.
    fds.syncWrite = Descriptor(sync[1]);
    fds.input = lifted(fds.input.get());
    fds.outputWrite = lifted(write.get());
    fds.kernel = lifted(launch.kernelSocket);
    fds.seccomp = lifted(launch.seccompProgram);
    return fds;
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void runSandboxChild(const SandboxChildDescriptors& fds, char* const* argv, const SandboxLimits& limits,
                                  bool grouped)
{
    // Our copy of the writing end would keep the pipe open for ever.
    ::close(fds.syncWrite.get());
    char go = 0;
    // No byte is ever written to this pipe: the read returns 0 once the parent closes its end, and
    // that lets the child go on.
    while (::read(fds.syncRead.get(), &go, 1) < 0 && errno == EINTR) {
    }
    // A blocked signal and an ignored SIGPIPE would both outlast the exec. With SIGTERM blocked, a
    // polite stop could not reach the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    // The sources sit at 10 or above and the targets at 0 to 4, so no dup2 overwrites a source
    // still needed. The copies do not carry close-on-exec, which is how they survive execve.
    if (::dup2(fds.input.get(), 0) < 0 || ::dup2(fds.outputWrite.get(), 1) < 0 || ::dup2(fds.outputWrite.get(), 2) < 0
        || ::dup2(fds.kernel.get(), SandboxCommand::kernelSocketDescriptor) < 0
        || ::dup2(fds.seccomp.get(), SandboxCommand::seccompDescriptor) < 0)
        ::_exit(127);
    ::close_range(SandboxCommand::seccompDescriptor + 1, ~0U, 0);
    // grouped says only that a group was asked for. If joining it fails, the parent kills this
    // process while it still waits on the pipe, so it does not get here without limits.
    if (!grouped)
        limits.applyInChild();
    // The program inherits none of the host's variables; the guest's own arrive as --setenv
    // arguments.
    char* const noEnvironment[] = {nullptr};
    ::execve(argv[0], argv, noEnvironment);
    ::_exit(127);
}

void copySandboxOutput(Descriptor output, const std::shared_ptr<FileLogWriter>& log)
{
    QByteArray chunk(65536, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(output.get(), chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (read < 0 && errno == EINTR)
            continue;
        // Zero means that no process holds the writing end any more; a read error ends the copying
        // too.
        if (read <= 0)
            break;
        try {
            log->write(QByteArray(chunk.constData(), read));
        } catch (const std::system_error&) {
            // The log is only a record; the guest's output is read on so that it never blocks.
        }
    }
    try {
        log->close();
    } catch (const std::system_error&) {
    }
}

} // namespace

// Both threads start here, so the members they use, pid_, lock_ and exited_, must stay declared
// before them. onExit runs on the reaper's thread and must not destroy this object, since the
// destructor would then join its own thread.
SandboxProcess::SandboxProcess(qint64 pid, Descriptor output, std::shared_ptr<FileLogWriter> log, OnExit onExit)
    : pid_(pid),
      reader_(copySandboxOutput, std::move(output), std::move(log)),
      reaper_([this, onExit = std::move(onExit)] { reap(onExit); })
{
}

SandboxProcess::~SandboxProcess()
{
    killAndJoin();
}

std::unique_ptr<SandboxProcess> SandboxProcess::start(const Launch& launch, const SandboxLimits& limits,
                                                      std::shared_ptr<FileLogWriter> log, OnExit onExit)
{
    SandboxChildDescriptors fds = sandboxDescriptors(launch);
    const SandboxArgv argv(launch.program, launch.arguments);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw UnixSockets::posixError(errno, EAGAIN);
    if (pid == 0)
        runSandboxChild(fds, argv.pointers.data(), limits, launch.group.has_value());
    // While the parent kept this copy open, the reader would not see the end of the output.
    fds.outputWrite = Descriptor();
    // The child waits until it is in its group, so that nothing it starts escapes the limits.
    const bool grouped = launch.group && SandboxLimits::join(*launch.group, pid);
    std::unique_ptr<SandboxProcess> process(new SandboxProcess(pid, std::move(fds.outputRead), std::move(log), std::move(onExit)));
    if (launch.group && !grouped) {
        // The child is still waiting on the pipe, so it dies before the exec. The reaper runs as
        // usual, so onExit has already been called when this throws.
        process->killAndJoin();
        throw UnixSockets::posixError(EPERM, EPERM);
    }
    fds.syncWrite = Descriptor();
    return process;
}

// Turns true just before onExit is called, so it does not mean that the callback has finished.
bool SandboxProcess::hasExited() const
{
    const std::lock_guard guard(lock_);
    return exited_;
}

// The object must outlive the task, which uses it after each pause. With a grace of 50 ms the
// checks fall at about 0, 20, 40 and 60 ms, and the kill follows the last; a grace of zero kills
// at once. If the process has already ended, signal() does nothing.
QCoro::Task<void> SandboxProcess::stop(std::chrono::milliseconds grace)
{
    signal(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!hasExited() && std::chrono::steady_clock::now() < deadline)
        co_await sleepFor(sandboxPollPause);
    signal(SIGKILL);
    while (!hasExited())
        co_await sleepFor(sandboxPollPause);
}

void SandboxProcess::signal(int number)
{
    // The process is reaped only after exited_ is set under the lock, so the pid is still ours.
    const std::lock_guard guard(lock_);
    if (!exited_)
        ::kill(static_cast<pid_t>(pid_), number);
}

void SandboxProcess::reap(OnExit onExit)
{
    siginfo_t info{};
    // WNOWAIT leaves the ended child as a zombie, which keeps its pid from being reused until the
    // waitpid below.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        const std::lock_guard guard(lock_);
        exited_ = true;
    }
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    if (onExit)
        onExit();
}

void SandboxProcess::killAndJoin()
{
    signal(SIGKILL);
    if (reaper_.joinable())
        reaper_.join();
    // The reader ends only when the last holder of the output pipe is gone, so the kill has to
    // come first.
    if (reader_.joinable())
        reader_.join();
}

} // namespace sandcell
