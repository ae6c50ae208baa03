#pragma once

#include "api/APIClient.h"
#include "api/models/ActionClientMetrics.h"
#include "api/models/ActionEmailDraftState.h"
#include "api/models/ActionOperationalizationView.h"
#include "api/models/ActionOutcome.h"
#include "api/models/ActionRequestBodies.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// The backend operations an action surface performs. Each throws the transport's error; the surface
// turns it into an ActionAPIFailure.
class ActionOperationalizing {
public:
    virtual ~ActionOperationalizing() = default;

    virtual QCoro::Task<ActionOperationalizationView> decide(QString taskId, DecideBody body) = 0;
    virtual QCoro::Task<ActionOperationalizationView> save(QString taskId, SaveBody body) = 0;
    virtual QCoro::Task<ActionOperationalizationView> confirm(QString taskId, VersionBody body) = 0;
    virtual QCoro::Task<ActionExecutionResult> execute(QString taskId, VersionBody body) = 0;
    virtual QCoro::Task<ActionGuidanceResult> guidance(QString taskId, GuidanceBody body) = 0;
    virtual QCoro::Task<ActionAckResponse> saveGuidance(QString taskId, SaveGuidanceBody body) = 0;
    virtual QCoro::Task<ActionEmailDraftState> emailDraft(QString taskId, EmailDraftBody body) = 0;
    virtual QCoro::Task<APIClient::Reply> emailBody(QString taskId, GuidanceBody body) = 0;
    // One event per post.
    virtual QCoro::Task<void> reportMetrics(ActionClientMetrics metrics) = 0;
    // The id of the first document made for the task's action, or none.
    virtual QCoro::Task<std::optional<QString>> assets(QString taskId, QString actionId) = 0;
};

// The operations over the application's client; each call keeps the client alive until it ends.
class APIActionOperationalizing final : public ActionOperationalizing {
public:
    explicit APIActionOperationalizing(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<ActionOperationalizationView> decide(QString taskId, DecideBody body) override;
    QCoro::Task<ActionOperationalizationView> save(QString taskId, SaveBody body) override;
    QCoro::Task<ActionOperationalizationView> confirm(QString taskId, VersionBody body) override;
    QCoro::Task<ActionExecutionResult> execute(QString taskId, VersionBody body) override;
    QCoro::Task<ActionGuidanceResult> guidance(QString taskId, GuidanceBody body) override;
    QCoro::Task<ActionAckResponse> saveGuidance(QString taskId, SaveGuidanceBody body) override;
    QCoro::Task<ActionEmailDraftState> emailDraft(QString taskId, EmailDraftBody body) override;
    QCoro::Task<APIClient::Reply> emailBody(QString taskId, GuidanceBody body) override;
    QCoro::Task<void> reportMetrics(ActionClientMetrics metrics) override;
    QCoro::Task<std::optional<QString>> assets(QString taskId, QString actionId) override;

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
