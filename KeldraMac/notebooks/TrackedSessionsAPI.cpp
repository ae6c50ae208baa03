/*
 * Forwards notebook run calls to an inner client and, around the start and end of a session, keeps
 * a map from session id to notebook id in the user defaults. An entry is added once the start has
 * answered and removed once the end has succeeded, so what remains names sessions never confirmed
 * as ended. endStaleSessions takes that remainder, clears it and ends the sessions in a detached
 * task. The map is shared by every instance given the same defaults.
 */
#include "notebooks/TrackedSessionsAPI.h"

#include "api/catalog/NotebookRunAPIClient.h"
#include "core/Defaults.h"
#include "core/Detached.h"

#include <QUuid>

namespace keldra {

namespace {

const QString& openSessionsKey()
{
    static const QString key = QStringLiteral("keldra_notebook_open_sessions");
    return key;
}

QCoro::Task<void> endEachStaleSession(std::shared_ptr<APIClient> client, std::map<QString, QString> sessions)
{
    // The client is a by-value parameter, so the coroutine itself keeps it alive across every
    // await below.
    NotebookRunAPIClient api(*client);
    for (const auto& [sessionId, assetId] : sessions) {
        // The try sits inside the loop so that one failed end does not stop the sessions after it.
        try {
            co_await api.endSession(assetId, sessionId, QStringLiteral("crash"));
        } catch (...) {
            // A session the backend will not end now is not tried again.
        }
    }
}

} // namespace

TrackedSessionsAPI::TrackedSessionsAPI(std::shared_ptr<NotebookRunAPIClient> inner, Defaults& defaults)
    : inner_(std::move(inner)), defaults_(defaults)
{
}

QCoro::Task<sandcell::ClaimAnswer> TrackedSessionsAPI::claim(QString assetId, QString deviceId,
                                                             std::vector<QString> capabilities)
{
    return inner_->claim(std::move(assetId), std::move(deviceId), std::move(capabilities));
}

QCoro::Task<QString> TrackedSessionsAPI::startSession(QString assetId, QString deviceId, QString imageDigest)
{
    // Both are copied out of the object before the suspension, so the lines after the await need
    // neither this object nor its members. The defaults are held by reference only and must
    // outlive the call.
    const std::shared_ptr<NotebookRunAPIClient> inner = inner_;
    Defaults& defaults = defaults_;
    QString sessionId = co_await inner->startSession(assetId, std::move(deviceId), std::move(imageDigest));
    // Reached only with an id in hand: if the start throws, nothing is recorded. assetId was
    // passed on without a move because it is needed here.
    recordOpenSession(defaults, sessionId, assetId);
    co_return sessionId;
}

QCoro::Task<sandcell::PostAnswer> TrackedSessionsAPI::heartbeat(QString runId, QString attemptId)
{
    return inner_->heartbeat(std::move(runId), std::move(attemptId));
}

QCoro::Task<sandcell::PostAnswer> TrackedSessionsAPI::reportExecution(QString runId, QString attemptId, QString sessionId,
                                                                      QString imageDigest,
                                                                      sandcell::ExecutionReport execution)
{
    return inner_->reportExecution(std::move(runId), std::move(attemptId), std::move(sessionId), std::move(imageDigest),
                                   std::move(execution));
}

QCoro::Task<sandcell::PostAnswer> TrackedSessionsAPI::finish(QString runId, QString attemptId, QString status)
{
    return inner_->finish(std::move(runId), std::move(attemptId), std::move(status));
}

QCoro::Task<void> TrackedSessionsAPI::endSession(QString assetId, QString sessionId, QString reason)
{
    const std::shared_ptr<NotebookRunAPIClient> inner = inner_;
    Defaults& defaults = defaults_;
    // sessionId is copied rather than moved, as the record is keyed by it. If this throws, the
    // entry stays and a later endStaleSessions tries the session again.
    co_await inner->endSession(std::move(assetId), sessionId, std::move(reason));
    forgetOpenSession(defaults, sessionId);
}

QCoro::Task<std::optional<QString>> TrackedSessionsAPI::uploadResult(QString assetId, QString file)
{
    return inner_->uploadResult(std::move(assetId), std::move(file));
}

QCoro::Task<QUrl> TrackedSessionsAPI::fileDownloadURL(QString assetId, QString fileId)
{
    return inner_->fileDownloadURL(std::move(assetId), std::move(fileId));
}

QCoro::Task<std::optional<QUrl>> TrackedSessionsAPI::resultDownloadURL(QString assetId, QString ref)
{
    return inner_->resultDownloadURL(std::move(assetId), std::move(ref));
}

void TrackedSessionsAPI::recordOpenSession(Defaults& defaults, const QString& sessionId, const QString& assetId)
{
    defaults.updateStringMap(openSessionsKey(), [&](std::map<QString, QString>& record) { record[sessionId] = assetId; });
}

void TrackedSessionsAPI::forgetOpenSession(Defaults& defaults, const QString& sessionId)
{
    // Erasing an id that is not in the map changes nothing, so ending a session twice does no harm
    // to the record.
    defaults.updateStringMap(openSessionsKey(), [&](std::map<QString, QString>& record) { record.erase(sessionId); });
}

std::map<QString, QString> TrackedSessionsAPI::openSessions(const Defaults& defaults)
{
    return defaults.stringMap(openSessionsKey()).value_or(std::map<QString, QString>{});
}

void TrackedSessionsAPI::endStaleSessions(Defaults& defaults, std::shared_ptr<APIClient> client)
{
    std::map<QString, QString> sessions = openSessions(defaults);
    // Without a client the record is left as it is, for a later call that has one.
    if (sessions.empty() || !client)
        return;
    // Cleared before the detached work starts, so a second call finds nothing and sessions
    // recorded from here on are not wiped. Every entry counts as stale, even one of a running
    // session, so call this before any session is started.
    defaults.remove(openSessionsKey());
    detach([client = std::move(client), sessions = std::move(sessions)] { return endEachStaleSession(client, sessions); },
           QStringLiteral("TrackedSessionsAPI"));
}

QString TrackedSessionsAPI::notebookDeviceId(Defaults& defaults)
{
    const QString key = QStringLiteral("keldra_notebook_device_id");
    // An empty stored id counts as missing and is replaced.
    if (const std::optional<QString> stored = defaults.string(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setString(key, made);
    return made;
}

} // namespace keldra
