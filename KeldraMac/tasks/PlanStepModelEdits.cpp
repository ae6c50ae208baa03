// A step's stances and the saves of its edits, which reach the backend in the order they were made.

#include "tasks/PlanStepModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Detached.h"
#include "storage/DraftJournal.h"

namespace keldra {

namespace {

const QString designDocument = QStringLiteral("design-doc");

// A saved half of the stance against the one given: an absent value counts as "".
bool sameStanceHalf(const std::optional<QString>& saved, const QString& given)
{
    return saved.value_or(QString()) == given;
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// One save's request; `actionId` names the step in its plan, none for a step embedded in a surface.
QCoro::Task<void> sendStepEdits(APIClient client, QString taskId, std::optional<QString> actionId, PlanStepEdits edits)
{
    const DocumentEndpoints endpoints(client);
    if (!actionId) {
        co_await endpoints.editPlanStep(std::move(taskId), std::move(edits));
        co_return;
    }
    std::map<QString, PlanStepEdits> steps{{*actionId, std::move(edits)}};
    co_await endpoints.editTaskPlan(std::move(taskId), std::nullopt, std::move(steps));
}

QCoro::Task<void> nothingToSend()
{
    co_return;
}

} // namespace

QCoro::Task<void> PlanStepModel::loadStances()
{
    if (!deps_ || !stanceOptions_.empty() || stanceLoading_)
        co_return;
    stanceLoading_ = true;
    notify();
    StanceRequest request;
    if (inputs_.mini)
        request.documentType = QStringLiteral("email");
    else
        request.actionId = inputs_.action.id;
    std::optional<StanceProposal> proposal;
    std::exception_ptr failure;
    const APIClient client = deps_->apiClient->ownedBy(this);
    co_await Bound(this)(keepingFailure(DocumentEndpoints(client).stanceProposal(inputs_.taskId, request), proposal, failure));
    stanceLoading_ = false;
    if (proposal) {
        stanceOptions_ = proposal->stances;
        resolvedDocumentType_ = proposal->documentType;
        investigationAllowed_ = proposal->investigation.value_or(proposal->documentType == designDocument);
    }
    notify();
}

void PlanStepModel::saveStance(std::optional<QString> option, std::optional<QString> text)
{
    if (option) {
        if (sameStanceHalf(savedStance_.option, *option))
            return;
        savedStance_.option = unlessEmpty(*option);
    }
    if (text) {
        if (sameStanceHalf(savedStance_.text, *text))
            return;
        savedStance_.text = unlessEmpty(*text);
    }
    PlanStepEdits edits;
    edits.stance = StepStance{std::move(option), std::move(text)};
    startSave(std::move(edits));
}

void PlanStepModel::startSave(PlanStepEdits edits, std::function<void()> then)
{
    detach(this, [this, edits = std::move(edits), then = std::move(then)](Bound bound) -> QCoro::Task<void> {
        co_await bound(saveStepEdits(edits));
        if (then)
            then();
    }, QStringLiteral("PlanStepModel"));
}

// Each save waits for the one before it; the chain is a list of finish marks, so no save is awaited
// twice.
QCoro::Task<void> PlanStepModel::saveStepEdits(PlanStepEdits edits)
{
    std::shared_ptr<PlanStepSave> previous = saveTail_;
    auto save = std::make_shared<PlanStepSave>();
    saveTail_ = save;
    detach(this, [this, previous, save, edits = std::move(edits)](Bound bound) -> QCoro::Task<void> {
        if (previous)
            co_await bound(previous->waitForFinish());
        co_await bound(persist(edits));
        save->finish();
    }, QStringLiteral("PlanStepModel"), [save] {
        if (!save->isFinished())
            save->finish();
    });
    co_await save->waitForFinish();
}

QCoro::Task<void> PlanStepModel::persist(PlanStepEdits edits)
{
    if (!deps_)
        co_return;
    lastStepSave_ = edits;
    std::exception_ptr failure;
    auto sending = sendStepEdits(deps_->apiClient->ownedBy(this), inputs_.taskId, planActionId(), std::move(edits));
    co_await Bound(this)(keepingFailure(std::move(sending), failure));
    if (!failure) {
        stepSaveError_.reset();
        settleOwnWords(journal().get(), DraftJournal::planStepWordsKey(stepKey()), *lastStepSave_);
    }
    else if (!isCancellation(failure))
        stepSaveError_ = tr("Couldn't save your change. It is kept here.");
    notify();
}

// The entry goes once the backend holds the words.
QCoro::Task<void> PlanStepModel::sendOwnWordsUnowned(APIClient client, QString taskId, std::optional<QString> actionId,
                                                     PlanStepEdits edits, std::shared_ptr<DraftJournal> drafts, QString key)
{
    std::exception_ptr failure;
    co_await keepingFailure(sendStepEdits(client, std::move(taskId), std::move(actionId), edits), failure);
    if (!failure)
        settleOwnWords(drafts.get(), key, edits);
}

std::optional<QString> PlanStepModel::planActionId() const
{
    return inputs_.mini ? std::nullopt : std::optional<QString>(inputs_.action.id);
}

// At a quit the window and its steps go before an answer could come back, and a step's going
// cancels its requests: words still inside their pause go by a request of their own. While a save
// is on its way they are left to the journal, so that no older save lands after them.
QCoro::Task<void> PlanStepModel::sendOwnWordsAtQuit()
{
    if (!deps_ || !ownWords_.isWaiting() || (saveTail_ && !saveTail_->isFinished()))
        return nothingToSend();
    ownWords_.stop();
    const QString text = stanceText_.trimmed();
    if (sameStanceHalf(savedStance_.text, text))
        return nothingToSend();
    savedStance_.text = unlessEmpty(text);
    PlanStepEdits edits;
    edits.stance = StepStance{std::nullopt, text};
    return sendOwnWordsUnowned(*deps_->apiClient, inputs_.taskId, planActionId(), std::move(edits), journal(),
                               DraftJournal::planStepWordsKey(stepKey()));
}

void PlanStepModel::commitInstruction(QString text)
{
    editedInstruction_ = unlessEmpty(text);
    notify();
    PlanStepEdits edits;
    edits.instruction = text;
    startSave(std::move(edits));
}

void PlanStepModel::commitRequirements(const QString& text)
{
    editedRequirements_ = text;
    requirementsEdited_ = true;
    notify();
    PlanStepEdits edits;
    edits.requirements = requirementLines();
    startSave(std::move(edits));
}

void PlanStepModel::chooseType(TaskActionType type)
{
    if (type == effectiveAction().type)
        return;
    const bool isOwnType = type == inputs_.action.type;
    chosenType_ = isOwnType ? std::nullopt : std::optional<TaskActionType>(type);
    inputs_.onTypeChanged(type);
    stanceOptions_.clear();
    notify();
    PlanStepEdits edits;
    edits.type = isOwnType ? QString() : task_action_type::toRaw(type);
    startSave(std::move(edits), [this] {
        detach(this, [this](Bound bound) { return bound(loadStances()); }, QStringLiteral("PlanStepModel"));
    });
}

void PlanStepModel::retrySave()
{
    if (lastStepSave_)
        startSave(*lastStepSave_);
}

} // namespace keldra
