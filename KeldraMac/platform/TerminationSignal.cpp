/*
 * Carries SIGTERM from signal context into the Qt event loop through a pipe: the handler writes a
 * byte, the notifier wakes on the read end, and drain() empties the pipe and emits received().
 */
#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace keldra {

namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<bool> handlerInstalled{false};

extern "C" void onTerminationSignal(int)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignal& TerminationSignal::install()
{
    static auto* instance = new TerminationSignal;
    return *instance;
}

bool TerminationSignal::isInstalled()
{
    return handlerInstalled.load();
}

TerminationSignal::TerminationSignal()
    : QObject(QCoreApplication::instance())
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::drain);

    // Installed last: a signal may arrive at once, and the pipe must already exist.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) == 0)
        handlerInstalled = true;
}

// Several signals before the loop runs make one notification.
void TerminationSignal::drain()
{
    char buffer[64];
    bool any = false;
    // The read end is non-blocking, so an empty pipe ends the loop instead of hanging the main
    // thread.
    while (::read(pipeEnds[0], buffer, sizeof buffer) > 0)
        any = true;
    if (any)
        emit received();
}

} // namespace keldra
