#pragma once

#include "api/APIClient.h"
#include "api/models/ActionClientMetrics.h"
#include "api/models/ActionEmailDraftState.h"
#include "api/models/ActionOutcome.h"
#include "api/models/ActionOperationalizationView.h"
#include "api/models/ActionRequestBodies.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

// The requests of one action of a task: its operationalization view, the user's inputs, confirming
// and executing, guidance, email drafts and bodies, and the client metrics. Every error reaches
// the caller as thrown; ActionAPIFailure(error) turns it into the failure shown. Sends through the
// client it is given, which must outlive every call.
class ActionEndpoints {
public:
    explicit ActionEndpoints(const APIClient& client) : client_(client) {}

    // "/api/private/mobile/tasks/" + the task id as one encoded path segment + "/operationalization".
    static QString operationalizationPath(const QString& taskId);

    QCoro::Task<ActionOperationalizationView> decide(QString taskId, DecideBody body) const;
    QCoro::Task<ActionOperationalizationView> save(QString taskId, SaveBody body) const;
    QCoro::Task<ActionOperationalizationView> confirm(QString taskId, VersionBody body) const;
    QCoro::Task<ActionExecutionResult> execute(QString taskId, VersionBody body) const;
    QCoro::Task<ActionGuidanceResult> guidance(QString taskId, GuidanceBody body) const;
    QCoro::Task<ActionAckResponse> saveGuidance(QString taskId, SaveGuidanceBody body) const;
    QCoro::Task<ActionEmailDraftState> emailDraft(QString taskId, EmailDraftBody body) const;
    QCoro::Task<APIClient::Reply> emailBody(QString taskId, GuidanceBody body) const;
    // Sends the one event; whatever the backend answers in a successful reply is ignored.
    QCoro::Task<void> postActionMetrics(ActionClientMetrics metrics) const;

private:
    const APIClient& client_;
};

} // namespace keldra
