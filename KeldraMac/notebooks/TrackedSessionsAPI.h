#pragma once

#include <sandcell/NotebookRunAPI.h>

#include <QString>

#include <memory>

namespace keldra {

class APIClient;
class Defaults;
class NotebookRunAPIClient;

// The run API every run loop is given: the notebook run client's operations, with the sessions it
// opened and has not ended kept in the user defaults, so that a crash leaves none open at the
// backend. The record and the device id belong to this computer, shared by every account.
class TrackedSessionsAPI : public sandcell::NotebookRunAPI {
public:
    TrackedSessionsAPI(std::shared_ptr<NotebookRunAPIClient> inner, Defaults& defaults);

    QCoro::Task<sandcell::ClaimAnswer> claim(QString assetId, QString deviceId, std::vector<QString> capabilities) override;
    QCoro::Task<QString> startSession(QString assetId, QString deviceId, QString imageDigest) override;
    QCoro::Task<sandcell::PostAnswer> heartbeat(QString runId, QString attemptId) override;
    QCoro::Task<sandcell::PostAnswer> reportExecution(QString runId, QString attemptId, QString sessionId,
                                                      QString imageDigest, sandcell::ExecutionReport execution) override;
    QCoro::Task<sandcell::PostAnswer> finish(QString runId, QString attemptId, QString status) override;
    QCoro::Task<void> endSession(QString assetId, QString sessionId, QString reason) override;
    QCoro::Task<std::optional<QString>> uploadResult(QString assetId, QString file) override;
    QCoro::Task<QUrl> fileDownloadURL(QString assetId, QString fileId) override;
    QCoro::Task<std::optional<QUrl>> resultDownloadURL(QString assetId, QString ref) override;

    const std::shared_ptr<NotebookRunAPIClient>& inner() const { return inner_; }

    static void recordOpenSession(Defaults& defaults, const QString& sessionId, const QString& assetId);
    static void forgetOpenSession(Defaults& defaults, const QString& sessionId);
    // Session id → notebook id; empty when the record is missing or unreadable.
    static std::map<QString, QString> openSessions(const Defaults& defaults);
    // Empties the record, then asks the backend to end each session it held with the reason
    // "crash", one after another; failures are ignored and nothing is tried again.
    static void endStaleSessions(Defaults& defaults, std::shared_ptr<APIClient> client);
    // The upper-case UUID kept for good once made.
    static QString notebookDeviceId(Defaults& defaults);

private:
    std::shared_ptr<NotebookRunAPIClient> inner_;
    Defaults& defaults_;
};

} // namespace keldra
