/*
 * Holds the installed log service and the signed-in user's id for the whole process, and reduces
 * the convenience calls to the one virtual log() that a shipper implements. One mutex guards both
 * values; it is held only while they are copied or replaced, never while an entry is logged.
 */
#include "RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace keldra {

namespace {
std::mutex installedMutex;
std::shared_ptr<RemoteLog> installed;
std::optional<QString> currentUserId;
} // namespace

void RemoteLog::log(Level level, const QString& message, const QString& category, const std::optional<QString>& path)
{
    log(level, message, category, path, std::nullopt);
}

void RemoteLog::logFields(Level level, const QString& message, const QString& category,
                          const QMap<QString, QString>& keyValues)
{
    if (keyValues.isEmpty()) {
        log(level, message, category, std::nullopt, std::nullopt);
        return;
    }
    QJsonObject fields;
    for (auto field = keyValues.cbegin(); field != keyValues.cend(); ++field)
        fields.insert(field.key(), field.value());
    log(level, message, category, std::nullopt, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
}

// An empty text means no properties; other text is passed on unparsed, so the caller must supply
// valid JSON.
void RemoteLog::event(const QString& name, const QString& propertiesJSON)
{
    log(Level::info, name, QStringLiteral("Analytics"), std::nullopt,
        propertiesJSON.isEmpty() ? std::nullopt : std::optional<QString>(propertiesJSON));
}

void RemoteLog::install(std::shared_ptr<RemoteLog> log)
{
    std::lock_guard lock(installedMutex);
    // If this was the last owner of the former log, that log is destroyed with the mutex held, so
    // its destructor must not call current() or userId().
    installed = std::move(log);
}

std::shared_ptr<RemoteLog> RemoteLog::current()
{
    std::lock_guard lock(installedMutex);
    // The caller gets a share of its own, which keeps the log alive even if another is installed
    // meanwhile. It is null before installation.
    return installed;
}

void RemoteLog::setUserId(std::optional<QString> userId)
{
    std::lock_guard lock(installedMutex);
    currentUserId = std::move(userId);
}

std::optional<QString> RemoteLog::userId()
{
    std::lock_guard lock(installedMutex);
    return currentUserId;
}

} // namespace keldra
