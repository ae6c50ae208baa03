/*
 * Turns each reported error into one redacted line and queues it on a single worker thread, which
 * prints it, appends it to the log file and passes the error to the remote log if one is
 * installed. The clock is read on the caller's thread, so a line bears the time of the report, not
 * of the write. One mutex keeps the worker's appends apart from readLog() and clearLog(), which
 * run on their callers' threads.
 */
#include "CrashReporter.h"

#include "RemoteLog.h"
#include "core/AppStorageRoots.h"
#include "core/LogRedactor.h"
#include "core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

namespace keldra {

Q_LOGGING_CATEGORY(lcCrash, "ai.keldraapp.ios.crash")

CrashReporter::CrashReporter(QString logFilePath, const Clock& clock)
    : logFilePath_(std::move(logFilePath)), clock_(clock)
{
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
    PrivateFiles::makeFolder(QFileInfo(logFilePath_).absolutePath());
}

CrashReporter::~CrashReporter()
{
    // Queued records use this object, and fileMutex_, declared after worker_, is destroyed before
    // it; so they must finish here.
    worker_.waitForDone();
}

CrashReporter& CrashReporter::shared()
{
    static CrashReporter reporter(AppStorageRoots::shared().caches + QStringLiteral("keldra_error_log.txt"),
                                  Clock::system());
    return reporter;
}

void CrashReporter::record(const QString& context, const QString& message, const std::optional<QString>& path,
                           const std::optional<QString>& error)
{
    QString line = u'[' + context + QStringLiteral("] ") + timestamp::formatInternetDateTime(clock_.now()) + u' '
        + message;
    if (error)
        line += QStringLiteral(" | Error: ") + *error;
    line = log_redactor::redact(line) + u'\n';
    // Captured by value: the caller's strings may be gone when the worker runs.
    worker_.start([=, this] { write(line, context, message, path, error); });
}

void CrashReporter::write(const QString& line, const QString& context, const QString& message,
                          const std::optional<QString>& path, const std::optional<QString>& error)
{
    qCCritical(lcCrash).noquote() << line.trimmed();
    appendToFile(line);
    if (const auto remote = RemoteLog::current()) {
        const QString entry = error ? message + QStringLiteral(" | Error: ") + *error : message;
        remote->log(RemoteLog::Level::error, entry, context, path);
    }
}

void CrashReporter::appendToFile(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::lock_guard lock(fileMutex_);
    const QFileInfo info(logFilePath_);
    // The old log is dropped whole, before the append: at exactly 524,288 bytes it still grows,
    // and the next record starts a new file.
    if (info.exists() && info.size() > maxLogSize)
        QFile::remove(logFilePath_);
    QFile file(logFilePath_);
    if (PrivateFiles::open(file, QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

void CrashReporter::waitForPending()
{
    worker_.waitForDone();
}

QString CrashReporter::readLog() const
{
    std::lock_guard lock(fileMutex_);
    QFile file(logFilePath_);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(empty)");
    // Stateless decoding also reports a character cut off at the end, and one error makes the
    // whole log read as "(empty)".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QStringLiteral("(empty)") : text;
}

void CrashReporter::clearLog()
{
    // Records still queued are written afterwards and create the file anew.
    std::lock_guard lock(fileMutex_);
    QFile::remove(logFilePath_);
}

} // namespace keldra
