// The analytics events and warnings of a recording, handed to the remote log without waiting.

#include "recording/RecordingViewModel.h"

#include "logging/RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace keldra {

namespace {

// Queued, so that the caller never waits on the log sink.
void send(std::function<void(RemoteLog&)> entry)
{
    // The zero timer runs the entry on a later turn of the calling thread's event loop, so that
    // thread needs a running loop. The entry is moved into the lambda because the caller's own
    // values may be gone by then.
    QTimer::singleShot(0, [entry = std::move(entry)] {
        // The log is looked up when the entry runs, not when it was queued; if there is none at
        // that point, the entry is dropped.
        if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
            entry(*log);
    });
}

void analytics(const QString& name, const QJsonObject& properties)
{
    // Turned into text before queueing, so the event carries the values of the moment it was
    // raised even if the recording changes before it is sent.
    const QString json = QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact));
    send([name, json](RemoteLog& log) { log.event(name, json); });
}

} // namespace

void RecordingViewModel::logStartedEvent()
{
    analytics(QStringLiteral("User started recording"),
              {{QStringLiteral("memoryId"), memoryId_.value_or(QString())},
               {QStringLiteral("engine"), transcription_settings::rawValue(engineType_)}});
}

void RecordingViewModel::logStoppedEvent()
{
    // Duration and segment count travel as strings: 62.34 seconds is sent as "62.3". A recording
    // without a memory id sends an empty one.
    analytics(QStringLiteral("User stopped recording"),
              {{QStringLiteral("memoryId"), memoryId_.value_or(QString())},
               {QStringLiteral("duration"), QString::asprintf("%.1f", duration_)},
               {QStringLiteral("segments"), QString::number(transcriptLines_.size())}});
}

void RecordingViewModel::logPausedEvent()
{
    analytics(QStringLiteral("User paused recording"), {{QStringLiteral("memoryId"), memoryId_.value_or(QString())}});
}

void RecordingViewModel::logResumedEvent()
{
    analytics(QStringLiteral("User resumed recording"), {{QStringLiteral("memoryId"), memoryId_.value_or(QString())}});
}

void RecordingViewModel::logDeletedEvent(const QString& deletedMemoryId)
{
    analytics(QStringLiteral("User deleted recording"), {{QStringLiteral("memoryId"), deletedMemoryId}});
}

void RecordingViewModel::logPermissionDeniedEvent()
{
    // This goes through log() at warning level, not event(), so it carries no properties and no
    // memory id.
    send([](RemoteLog& log) {
        log.log(RemoteLog::Level::warning, QStringLiteral("Recording permission denied"), QStringLiteral("Analytics"),
                std::nullopt);
    });
}

void RecordingViewModel::logRecordingWarning(const QString& message)
{
    send([message](RemoteLog& log) {
        log.log(RemoteLog::Level::warning, message, QStringLiteral("Recording"), std::nullopt);
    });
}

} // namespace keldra
