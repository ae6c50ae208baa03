#include "CrashHandlers.h"

#include "core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

#include <cxxabi.h>

namespace keldra {

namespace {

std::atomic<int> logDescriptor{-1};
// The log's path as the handlers open it; written once, before the first handler is installed.
char crashLogPath[4096];
constexpr int maxStackLines = 20;
constexpr int fatalSignalCount = int(std::size(CrashHandlers::fatalSignals));
// What each fatal signal did before ours replaced it (a sanitizer's report, a debugging aid), in
// the order of fatalSignals; written at installation, read only by the handler.
struct sigaction previousActions[fatalSignalCount];

void openLog(const QString& path)
{
    if (logDescriptor.load() >= 0)
        return;
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof crashLogPath))
        return;
    std::memcpy(crashLogPath, name.constData(), size_t(name.size()) + 1);
    const int fd = ::open(crashLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    int expected = -1;
    if (fd >= 0 && !logDescriptor.compare_exchange_strong(expected, fd))
        ::close(fd);
}

// The log is deleted while the program runs (after shipping, at sign-out, when it grows too big), so
// a crash opens it by its path again; open() is async-signal-safe. The descriptor kept from the
// start serves when no descriptor is left to open one.
class CrashLogFile {
public:
    CrashLogFile() : fd_(::open(crashLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)), owned_(fd_ >= 0)
    {
        if (!owned_)
            fd_ = logDescriptor.load();
    }
    ~CrashLogFile()
    {
        if (owned_)
            ::close(fd_);
    }
    CrashLogFile(const CrashLogFile&) = delete;
    CrashLogFile& operator=(const CrashLogFile&) = delete;

    int descriptor() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

// Appends the decimal form of a non-negative number; async-signal-safe.
int appendNumber(char* out, long long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

int currentTime(char* out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return CrashHandlers::formatUTC(now.tv_sec, out);
}

void writeSignalLine(int number)
{
    if (const CrashLogFile log; log.descriptor() >= 0) {
        const int fd = log.descriptor();
        char line[96];
        int length = 0;
        std::memcpy(line, "[SIGNAL] ", 9);
        length = 9;
        length += currentTime(line + length);
        std::memcpy(line + length, " Signal: ", 9);
        length += 9;
        length += appendNumber(line + length, number);
        std::memcpy(line + length, "\n---\n", 5);
        length += 5;
        writeAll(fd, line, size_t(length));
    }
}

// The handler the signal had before, put back in place first: a fault it meets again, or one it
// raises itself, is its own. Called with the siginfo and context where it takes them.
void handOn(int number, siginfo_t* info, void* context)
{
    for (int i = 0; i < fatalSignalCount; ++i) {
        if (CrashHandlers::fatalSignals[i] != number)
            continue;
        const struct sigaction previous = previousActions[i];
        sigaction(number, &previous, nullptr);
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction)
                previous.sa_sigaction(number, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(number);
        }
        return;
    }
}

// Set on the first entry and never cleared: the process is dying.
volatile std::sig_atomic_t handlingFatalSignal = 0;

// Logs the signal and hands it on to the handler it replaced; when there was none, or it returned,
// the default action ends the process once this handler returns (the raised signal waits until then).
// A second entry (a fault in the handed-on handler, or one that raises into ours again) goes straight
// to the default action: handing on again could run the same failing code without end.
void onFatalSignal(int number, siginfo_t* info, void* context)
{
    if (handlingFatalSignal) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    handlingFatalSignal = 1;
    writeSignalLine(number);
    handOn(number, info, context);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// "Name: <type>\nReason: <reason>\n" of the exception being handled.
QByteArray exceptionDescription()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "Name: NoException\nReason: unknown\n";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QByteArray name = status == 0 && demangled ? QByteArray(demangled) : QByteArray(type->name());
    std::free(demangled);
    QByteArray reason = "unknown";
    try {
        throw;
    } catch (const std::exception& error) {
        if (error.what() && *error.what())
            reason = error.what();
    } catch (...) {
    }
    return "Name: " + name + "\nReason: " + reason + '\n';
}

[[noreturn]] void onTerminate()
{
    if (const CrashLogFile log; log.descriptor() >= 0) {
        const int fd = log.descriptor();
        char time[32];
        const int timeLength = currentTime(time);
        QByteArray record = "[CRASH] " + QByteArray(time, timeLength) + '\n' + exceptionDescription() + "Stack: ";
        writeAll(fd, record.constData(), size_t(record.size()));
        void* frames[maxStackLines];
        const int count = backtrace(frames, maxStackLines);
        backtrace_symbols_fd(frames, count, fd);
        // The log shipper cuts records at the dashes.
        writeAll(fd, "---", 3);
    }
    std::abort();
}

} // namespace

int CrashHandlers::formatUTC(long long seconds, char* out)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const long long fields[] = {year, month, day, rest / 3600, rest % 3600 / 60, rest % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    const char separators[] = {'-', '-', 'T', ':', ':', 'Z'};
    int length = 0;
    for (int i = 0; i < 6; ++i) {
        long long value = fields[i];
        for (int digit = widths[i] - 1; digit >= 0; --digit) {
            out[length + digit] = char('0' + value % 10);
            value /= 10;
        }
        length += widths[i];
        out[length++] = separators[i];
    }
    return length;
}

void CrashHandlers::installUncaughtExceptionHandler(const QString& logFilePath)
{
    openLog(logFilePath);
    std::set_terminate(onTerminate);
}

void CrashHandlers::installSignalHandlers(const QString& logFilePath)
{
    openLog(logFilePath);
    for (int i = 0; i < fatalSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // On an alternate stack where one is set (a sanitizer sets one), so a stack overflow is
        // still recorded and handed on.
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        struct sigaction previous {};
        sigaction(fatalSignals[i], &action, &previous);
        // Installed again, ours must not become the handler it hands on to.
        if (!(previous.sa_flags & SA_SIGINFO) || previous.sa_sigaction != onFatalSignal)
            previousActions[i] = previous;
    }
}

} // namespace keldra
