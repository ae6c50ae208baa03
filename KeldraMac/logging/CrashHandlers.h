#pragma once

#include <QString>

#include <csignal>

namespace keldra {

// Process-wide safety nets that write to the error log when the program dies: a terminate handler
// for exceptions nobody caught and handlers for the fatal signals. The path is taken at installation;
// a handler opens the log by it afresh (the log is deleted while the program runs), formats into a
// stack buffer and calls write().
class CrashHandlers {
public:
    // The fatal signals, in the order their handlers are installed.
    static constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

    // Records "[CRASH] <time>\nName: <type>\nReason: <reason>\nStack: " and at most 20 lines of
    // the call stack, then "---", and aborts.
    static void installUncaughtExceptionHandler(const QString& logFilePath);
    // Records "[SIGNAL] <time> Signal: <number>\n---\n", then hands the signal on to the handler it
    // replaced (a sanitizer's names the faulting frame). When there was none, or that one returns, the
    // default action is restored and the signal raised again, so that the process still dies of it.
    static void installSignalHandlers(const QString& logFilePath);

    // The ISO 8601 UTC form of a time in seconds since the epoch, written without the C library's
    // time functions (none of them may run in a signal handler). Returns the length (20).
    static int formatUTC(long long secondsSinceEpoch, char* out);
};

} // namespace keldra
