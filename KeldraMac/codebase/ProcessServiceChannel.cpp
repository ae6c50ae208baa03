#include "codebase/ProcessServiceChannel.h"

#include "codebase/ServiceLaunchError.h"
#include "codebase/ServiceOutputReader.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keldra {

// What the watching thread shares with the channel; it outlives neither.
struct ProcessServiceChannel::Watch {
    int diagnostics = -1;
    int wake = -1;
    int process = -1;
    std::mutex lock;
    bool exited = false;
    bool reported = false;
    int exitCode = 0;
    QPromise<int> status;
    QFuture<int> future;

    ~Watch()
    {
        for (int fd : {diagnostics, wake})
            if (fd >= 0)
                ::close(fd);
    }

    // Once: every waiter gets the status.
    void report()
    {
        const std::lock_guard guard(lock);
        if (std::exchange(reported, true))
            return;
        status.addResult(exitCode);
        status.finish();
    }
};

namespace {

[[noreturn]] void throwServiceChannelError(int error)
{
    throw std::system_error(error, std::generic_category());
}

struct ServicePipe {
    int read = -1;
    int write = -1;

    ServicePipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throwServiceChannelError(errno);
        read = ends[0];
        write = ends[1];
    }
    ~ServicePipe()
    {
        for (int fd : {read, write})
            if (fd >= 0)
                ::close(fd);
    }
    int takeRead() { return std::exchange(read, -1); }
    int takeWrite() { return std::exchange(write, -1); }
};

// The argument and environment vectors, made before the child exists.
struct ServiceSpawnTexts {
    std::vector<QByteArray> texts;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ServiceSpawnTexts(const QByteArray& path, const QStringList& arguments, const std::map<QString, QString>& environment)
    {
        texts.push_back(path);
        for (const QString& argument : arguments)
            texts.push_back(argument.toUtf8());
        const std::size_t argumentCount = texts.size();
        for (const auto& [name, value] : environment)
            texts.push_back(name.toUtf8() + '=' + value.toUtf8());
        for (std::size_t i = 0; i < texts.size(); ++i)
            (i < argumentCount ? argv : envp).push_back(texts[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
    }
};

pid_t spawnService(const QByteArray& path, const ServiceSpawnTexts& texts, int input, int output, int diagnostics)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, input, 0);
    ::posix_spawn_file_actions_adddup2(&actions, output, 1);
    ::posix_spawn_file_actions_adddup2(&actions, diagnostics, 2);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The program ignores SIGPIPE; the child starts with the default and nothing blocked.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, texts.argv.data(), texts.envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        throwServiceChannelError(failed);
    return pid;
}

void reapService(pid_t pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED) != 0 && errno == EINTR) {
    }
}

// Reads what one pipe has now; false at its end.
bool readServicePipe(int fd, ServiceChunkStream& stream)
{
    QByteArray chunk(65536, Qt::Uninitialized);
    ssize_t got;
    do {
        got = ::read(fd, chunk.data(), std::size_t(chunk.size()));
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    chunk.truncate(got);
    stream.feed(std::move(chunk));
    return true;
}

// On the output's thread, once what the child wrote before it exited is read.
void reportServiceExit(ServiceOutputReader* reader, std::shared_ptr<ProcessServiceChannel::Watch> watch)
{
    QMetaObject::invokeMethod(
        reader,
        [reader, watch = std::move(watch)] {
            reader->drain();
            watch->report();
        },
        Qt::QueuedConnection);
}

// Reads standard error until it ends and reaps the child.
void watchService(std::shared_ptr<ProcessServiceChannel::Watch> watch, ServiceOutputReader* reader,
                  std::shared_ptr<ServiceChunkStream> diagnostics)
{
    pollfd fds[3] = {{watch->diagnostics, POLLIN, 0}, {watch->process, POLLIN, 0}, {watch->wake, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        for (pollfd& fd : fds)
            fd.revents = 0;
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].fd >= 0 && fds[0].revents && !readServicePipe(fds[0].fd, *diagnostics)) {
            fds[0].fd = -1;
            diagnostics->finish();
        }
        if (fds[1].fd >= 0 && fds[1].revents) {
            siginfo_t info{};
            if (::waitid(idtype_t(P_PIDFD), id_t(watch->process), &info, WEXITED) == 0 || errno != EINTR) {
                fds[1].fd = -1;
                {
                    const std::lock_guard guard(watch->lock);
                    watch->exited = true;
                    watch->exitCode = info.si_status;
                }
                reportServiceExit(reader, watch);
            }
        }
        // A wake ends the reading; the child, killed by then, is still reaped.
        if (fds[2].fd >= 0 && fds[2].revents) {
            fds[0].fd = fds[2].fd = -1;
            diagnostics->finish();
        }
    }
    diagnostics->finish();
}

} // namespace

QString ServiceLaunchError::userMessage() const
{
    return QStringLiteral("The codebase service cannot be started.");
}

ProcessServiceChannel::ProcessServiceChannel(const QString& executable, const QStringList& arguments,
                                             const std::map<QString, QString>& environment)
    : output_(std::make_shared<ServiceChunkStream>())
    , diagnostics_(std::make_shared<ServiceChunkStream>(64))
    , watch_(std::make_shared<Watch>())
{
    const QByteArray path = QFile::encodeName(executable);
    if (path.isEmpty() || ::access(path.constData(), X_OK) != 0 || !QFileInfo(executable).isFile())
        throw ServiceLaunchError();
    ::signal(SIGPIPE, SIG_IGN);
    ServicePipe input;
    ServicePipe output;
    ServicePipe diagnostics;
    const ServiceSpawnTexts texts(path, arguments, environment);
    const pid_t pid = spawnService(path, texts, input.read, output.write, diagnostics.write);
    process_ = ProcessHandle::open(pid);
    if (!process_) {
        ::kill(pid, SIGKILL);
        reapService(pid);
        throwServiceChannelError(ESRCH);
    }
    input_ = input.takeWrite();
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    watch_->diagnostics = diagnostics.takeRead();
    watch_->process = process_->descriptor();
    watch_->wake = ::eventfd(0, EFD_CLOEXEC);
    watch_->status.start();
    watch_->future = watch_->status.future();
    reader_ = new ServiceOutputReader(output.takeRead(), output_);
    watcher_ = std::thread(watchService, watch_, reader_, diagnostics_);
}

// The last owner may be on another thread: the reader goes on its own, and the exit is reported
// here if its thread has not reported it yet.
ProcessServiceChannel::~ProcessServiceChannel()
{
    kill();
    const std::uint64_t one = 1;
    if (::write(watch_->wake, &one, sizeof one) < 0) {
        // The wake is an eventfd: it cannot fail short of a closed descriptor, and the kill above
        // ends the reading anyway once the child is gone.
    }
    watcher_.join();
    output_->finish();
    watch_->report();
    reader_->deleteLater();
    const std::lock_guard guard(inputLock_);
    if (input_ >= 0)
        ::close(input_);
}

// The input is non-blocking, so that a caller can also write only what fits; a full pipe is
// waited out here.
void ProcessServiceChannel::write(const QByteArray& bytes)
{
    const std::lock_guard guard(inputLock_);
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const std::size_t wrote = writeInput(data, left);
        data += wrote;
        left -= wrote;
        if (left > 0)
            waitUntilWritable();
    }
}

// On the output's thread the output is read meanwhile: a child blocked on its full output would
// never read its input.
void ProcessServiceChannel::waitUntilWritable()
{
    const bool readsOutput = reader_->thread() == QThread::currentThread();
    pollfd fds[2] = {{input_, POLLOUT, 0}, {readsOutput ? reader_->openPipe() : -1, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[1].revents)
        reader_->drain();
}

qsizetype ProcessServiceChannel::writeWithoutWaiting(const QByteArray& bytes)
{
    const std::lock_guard guard(inputLock_);
    return qsizetype(writeInput(bytes.constData(), std::size_t(bytes.size())));
}

std::size_t ProcessServiceChannel::writeInput(const char* data, std::size_t size)
{
    if (input_ < 0)
        throwServiceChannelError(EPIPE);
    for (;;) {
        const ssize_t wrote = ::write(input_, data, size);
        if (wrote >= 0)
            return std::size_t(wrote);
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            throwServiceChannelError(errno);
    }
}

void ProcessServiceChannel::closeInput()
{
    const std::lock_guard guard(inputLock_);
    if (std::exchange(inputClosed_, true))
        return;
    const int fd = std::exchange(input_, -1);
    if (::close(fd) != 0)
        throwServiceChannelError(errno);
}

void ProcessServiceChannel::terminate()
{
    signalIfRunning(SIGTERM);
}

void ProcessServiceChannel::kill()
{
    signalIfRunning(SIGKILL);
}

// The pidfd names this child alone; once it is reaped the signal goes nowhere.
void ProcessServiceChannel::signalIfRunning(int number)
{
    const std::lock_guard guard(watch_->lock);
    if (!watch_->exited && process_ && process_->pid() > 0)
        process_->signal(number);
}

QFuture<int> ProcessServiceChannel::exitStatus() const
{
    return watch_->future;
}

} // namespace keldra
