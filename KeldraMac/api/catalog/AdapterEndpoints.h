#pragma once

#include "api/models/PipelineJobsResponse.h"
#include "api/models/PipelineRetryResponse.h"
#include "core/Clock.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

class APIClient;

// Adapter changes and pipeline jobs. Sends through the client it is given, which must outlive
// every call.
class AdapterEndpoints {
public:
    explicit AdapterEndpoints(const APIClient& client) : client_(client) {}

    // Each adapter change returns the reply's "success"; false is no failure. The deletion time is
    // the clock's current time.
    QCoro::Task<bool> deleteAdapterTranscript(QString id, const Clock& clock = Clock::system()) const;
    // No workspace moves the memory out of its workspace ("workspaceId": null).
    QCoro::Task<bool> moveAdapterTranscript(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> moveAdapterTask(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> setAdapterTaskFavorite(QString id, bool isFavorite) const;
    QCoro::Task<bool> moveAdapterConversation(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> setAdapterConversationFavorite(QString id, bool isFavorite) const;
    QCoro::Task<bool> moveAdapterAsset(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<PipelineJobsResponse> pipelineJobs(std::optional<QString> status, qint64 limit) const;
    // Asks the backend to run the job again; any answer that decodes is an acceptance.
    QCoro::Task<PipelineRetryResponse> retryPipelineJob(QString jobId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
