#pragma once

#include "core/Clock.h"

#include <QString>
#include <QThreadPool>

#include <mutex>
#include <optional>

namespace keldra {

// Keeps the error log "keldra_error_log.txt" in the caches root. Records are written one at a time
// on a worker of its own; callers never wait and never see a failure.
class CrashReporter {
public:
    static constexpr qint64 maxLogSize = 524288;

    CrashReporter(QString logFilePath, const Clock& clock);
    ~CrashReporter();

    static CrashReporter& shared();

    // Queues "[context] <time> <message>[ | Error: <error>]\n" for the log, the console's error
    // channel and the remote log. Returns at once.
    void record(const QString& context, const QString& message, const std::optional<QString>& path,
                const std::optional<QString>& error);

    // Waits until every queued record is written.
    void waitForPending();

    // The whole log, or "(empty)" when it cannot be read.
    QString readLog() const;
    void clearLog();
    QString logFilePath() const { return logFilePath_; }

private:
    void write(const QString& line, const QString& context, const QString& message,
               const std::optional<QString>& path, const std::optional<QString>& error);
    void appendToFile(const QString& text);

    QString logFilePath_;
    const Clock& clock_;
    QThreadPool worker_;
    mutable std::mutex fileMutex_;
};

} // namespace keldra
