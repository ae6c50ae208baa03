#pragma once

#include "api/models/AssetDetailResponse.h"
#include "api/models/CodebaseRunStatusResponse.h"
#include "api/models/DesignSearchResponse.h"
#include "api/models/DraftCancelResult.h"
#include "api/models/DraftChangeResponse.h"
#include "api/models/DraftRewriteResult.h"
#include "api/models/EmailHeaderEdits.h"
#include "api/models/GmailDraftSaveRequest.h"
#include "api/models/GmailDraftSaved.h"
#include "api/models/MutationResponse.h"
#include "api/models/PlanHeaderEdits.h"
#include "api/models/PlanStepEdits.h"
#include "api/models/StanceProposal.h"
#include "api/models/StanceRequest.h"
#include "api/models/TaskPlan.h"
#include "api/models/WorkRowChange.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>

namespace keldra {

class APIClient;

// Documents, assets and task plans. Sends through the client it is given, which must outlive every
// call.
class DocumentEndpoints {
public:
    explicit DocumentEndpoints(const APIClient& client) : client_(client) {}

    // One asset in full.
    QCoro::Task<AssetDetailResponse> asset(QString id) const;
    QCoro::Task<DesignSearchResponse> searchDocuments(QString query, std::optional<QString> kind, qint64 limit) const;
    QCoro::Task<MutationResponse> setAssetContent(QString id, QString content) const;
    QCoro::Task<MutationResponse> setAssetEmailHeaders(QString id, EmailHeaderEdits headers) const;
    // Saves an email draft into the user's Gmail Drafts.
    QCoro::Task<GmailDraftSaved> saveGmailDraft(QString id, GmailDraftSaveRequest request) const;
    QCoro::Task<MutationResponse> updateAsset(QString id, QString title) const;
    QCoro::Task<MutationResponse> setAssetFavorite(QString id, bool isFavorite) const;
    QCoro::Task<DraftRewriteResult> rewriteAsset(QString id, QString kind) const;
    QCoro::Task<DraftCancelResult> cancelAssetGeneration(QString id) const;
    // A draft's archive and its way back; the reply must decode but is not used.
    QCoro::Task<DraftChangeResponse> archiveAsset(QString id) const;
    QCoro::Task<void> unarchiveAsset(QString id) const;
    // A whole work row's archive and its way back, by its root asset; the replies say what changed.
    QCoro::Task<WorkRowArchived> archiveRow(QString id) const;
    QCoro::Task<WorkRowRestored> restoreRow(QString id) const;
    // A shipped work item marked done; any JSON reply will do.
    QCoro::Task<void> markDone(QString id) const;
    // Tells the backend the user saw the work; the reply must decode but is not used.
    QCoro::Task<void> markWorkSeen(QString id) const;
    // Clears a draft's "may be out of date" mark; the reply must decode but is not used.
    QCoro::Task<DraftChangeResponse> dismissOutdatedAsset(QString id) const;
    // Moves the asset to Trash.
    QCoro::Task<void> deleteAsset(QString id) const;
    QCoro::Task<CodebaseRunStatusResponse> codebaseRunStatus(QString assetId) const;
    // The id of the first asset made for the task's action; none when there is none.
    QCoro::Task<std::optional<QString>> assets(QString taskId, QString actionId) const;
    // A plan whose task id is empty carries the requested one.
    QCoro::Task<TaskPlan> taskPlan(QString id) const;
    QCoro::Task<TaskPlan> editTaskPlan(QString id, std::optional<PlanHeaderEdits> header,
                                       std::optional<std::map<QString, PlanStepEdits>> steps) const;
    // Asks the backend to write the task's plan; the reply is not read. Not retried.
    QCoro::Task<void> generateTaskPlan(QString id, std::optional<QString> threadId) const;
    // The reply must carry the stored "step"; it is not returned.
    QCoro::Task<void> editPlanStep(QString id, PlanStepEdits edits) const;
    // The stances the backend proposes for one step of the task's plan.
    QCoro::Task<StanceProposal> stanceProposal(QString taskId, StanceRequest request) const;

private:
    const APIClient& client_;
};

} // namespace keldra
