#pragma once

#include "api/APIClient.h"

#include <sandcell/NotebookRunAPI.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace keldra {

// The backend's notebook run endpoints, as Sandcell's run loop needs them. Holds no state.
class NotebookRunAPIClient : public sandcell::NotebookRunAPI {
public:
    explicit NotebookRunAPIClient(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<sandcell::ClaimAnswer> claim(QString assetId, QString deviceId, std::vector<QString> capabilities) override;
    QCoro::Task<QString> startSession(QString assetId, QString deviceId, QString imageDigest) override;
    QCoro::Task<sandcell::PostAnswer> heartbeat(QString runId, QString attemptId) override;
    QCoro::Task<sandcell::PostAnswer> reportExecution(QString runId, QString attemptId, QString sessionId,
                                                      QString imageDigest, sandcell::ExecutionReport execution) override;
    QCoro::Task<sandcell::PostAnswer> finish(QString runId, QString attemptId, QString status) override;
    QCoro::Task<void> endSession(QString assetId, QString sessionId, QString reason) override;
    // Only a regular file inside the results folder is sent, opened without following links.
    QCoro::Task<std::optional<QString>> uploadResult(QString assetId, QString file) override;
    QCoro::Task<QUrl> fileDownloadURL(QString assetId, QString fileId) override;
    QCoro::Task<std::optional<QUrl>> resultDownloadURL(QString assetId, QString ref) override;
    // The listing's JSON form as the body.
    QCoro::Task<void> postListing(QString assetId, json::Json listing);

    // The folder uploads must come from; none allows any.
    void setResultsFolder(std::optional<QString> folder) { resultsFolder_ = std::move(folder); }

    // "/api/private/mobile/notebooks/" + the encoded asset id + rest.
    static QString notebookPath(const QString& assetId, const QString& rest);
    // Storage addresses: https, or http to a loopback host; else none.
    static std::optional<QUrl> transferAddress(const QString& text);

private:
    QCoro::Task<sandcell::PostAnswer> postRunOp(QString runId, json::Json body);

    APIClient client_;
    std::optional<QString> resultsFolder_;
};

} // namespace keldra
