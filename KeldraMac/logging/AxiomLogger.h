#pragma once

#include "core/Clock.h"
#include "logging/LogSettings.h"
#include "logging/RemoteLog.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace keldra {

class NetworkClient;

class CrashReporter;

// Ships the program's log entries to the outside log service in batches. Entries are stamped with
// the client's identity on the logger's thread, kept in a buffer mirrored to
// "axiom_pending_logs.json" in the caches root, and sent every minute, at 50 entries and at start.
// Without a token and a dataset every call is a no-op.
class AxiomLogger : public QObject, public RemoteLog {
    Q_OBJECT

public:
    struct LogEntry {
        QString timestamp;
        QString level;
        QString message;
        QString category;
        QString clientVersion;
        QString buildNumber;
        QString clientId;
        QString deviceId;
        QString environment;
        std::optional<QString> channel;
        std::optional<QString> userId;
        QString platform;
        std::optional<QString> path;
        std::optional<QString> keyValues;

        bool operator==(const LogEntry&) const = default;
    };

    static constexpr int maxBufferSize = 50;
    static constexpr int maxKeptEntries = 500;
    static constexpr std::chrono::seconds flushInterval{60};
    static constexpr std::chrono::seconds requestTimeout{15};
    static constexpr char deviceIdKey[] = "keldra_axiom_device_id";
    static constexpr char pendingFileName[] = "axiom_pending_logs.json";

    // Reads the pending file of `cachesRoot` (created when missing) and fixes the device id.
    AxiomLogger(LogSettings settings, QString cachesRoot, CrashReporter& crashes, const Clock& clock);
    ~AxiomLogger() override;

    // Made from the settings file on first use; installed as the program's remote log by the caller.
    static std::shared_ptr<AxiomLogger> shared();

    bool isConfigured() const { return settings_.isConfigured(); }
    const LogSettings& settings() const { return settings_; }
    const QString& deviceId() const { return deviceId_; }
    const std::vector<LogEntry>& buffer() const { return buffer_; }
    QString persistencePath() const { return persistencePath_; }

    // Any thread; the entry is built on the logger's thread, in the order calls arrive there.
    using RemoteLog::log;
    void log(Level level, const QString& message, const QString& category, const std::optional<QString>& path,
             const std::optional<QString>& keyValues) override;

    // Switches shipping on: the minute timer, the earlier run's crash records, what it left pending.
    QCoro::Task<void> start();
    // Sends the whole buffer as one batch; a batch that may succeed later is put back in front.
    QCoro::Task<void> flush();
    void clearPending();
    void setUserId(std::optional<QString> userId);
    // Writes a pending change of the buffer now and waits for it (before the program ends).
    void writePendingNow();

    static QByteArray encode(const std::vector<LogEntry>& entries);
    static std::optional<std::vector<LogEntry>> decode(const QByteArray& bytes);

private:
    void append(LogEntry entry);
    LogEntry makeEntry(Level level, const QString& message, const QString& category,
                       const std::optional<QString>& path, const std::optional<QString>& keyValues) const;
    QCoro::Task<void> shipCrashLog();
    QCoro::Task<bool> send(const std::vector<LogEntry>& batch);
    void requeue(std::vector<LogEntry> batch);
    void persistBuffer();
    void writePending();

    LogSettings settings_;
    CrashReporter& crashes_;
    const Clock& clock_;
    QString persistencePath_;
    QString deviceId_;
    std::optional<QString> userId_;
    std::vector<LogEntry> buffer_;
    QTimer* flushTimer_ = nullptr;
    std::unique_ptr<NetworkClient> network_;
    // The pending file is written on a worker of its own; changes that arrive before the write runs
    // are written together.
    QThreadPool writer_;
    bool writeScheduled_ = false;
};

} // namespace keldra
