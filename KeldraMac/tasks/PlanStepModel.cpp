/*
 * Keeps what the user has settled about one plan step, derives from it the texts, phase and
 * payload the step shows and sends, and reports each change to its host. Edits made here lie over
 * the stored ones, which lie over the prompt, so the derived values are computed on each read and
 * nothing has to be kept in step by hand. An embedded step takes its phase from its surface, while
 * a step of a plan keeps its own and may also follow a codebase run. Own words go to the journal
 * first, then to a save after a pause in typing, and saves under way are awaited before a write.
 */
#include "tasks/PlanStepModel.h"

#include "api/models/ActionPromptPayload.h"
#include "app/AppDependencies.h"
#include "app/QuitFlush.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"
#include "sync/ProcessingStatusObserver.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/MiniPlanControl.h"
#include "tasks/PlanStepContent.h"

#include <QCoroSignal>

namespace keldra {

using namespace std::chrono_literals;

void PlanStepSave::finish()
{
    // Set before the signal, so a waiter resumed by it already sees the save as finished.
    finished_ = true;
    emit finished();
}

QCoro::Task<void> PlanStepSave::waitForFinish()
{
    // The signal comes once per finish, so waiting for it after the save has ended could hang for
    // good.
    if (!finished_)
        co_await qCoro(this, &PlanStepSave::finished);
}

std::optional<PlanStepModel::Dependencies> PlanStepModel::Dependencies::of(const AppDependencies* deps)
{
    if (!deps)
        return std::nullopt;
    return Dependencies{deps->apiClient(), deps->shapeSyncManager()};
}

std::shared_ptr<AppDatabase> PlanStepModel::Dependencies::database() const
{
    return shapeSyncManager ? shapeSyncManager->database() : nullptr;
}

PlanStepModel::PlanStepModel(Inputs inputs, std::optional<Dependencies> deps, QObject* parent)
    : QObject(parent)
    , inputs_(std::move(inputs))
    , deps_(std::move(deps))
{
    // The journal keeps each key of own words, so the typing needs no save while it goes on.
    ownWords_.waitForPauseOnly();
    connect(&ownWords_, &TypingSaveTimer::due, this, &PlanStepModel::saveOwnWords);
    if (inputs_.mini) {
        connect(inputs_.mini, &PlanStepSurface::changed, this, &PlanStepModel::surfaceChanged);
        // The surface may have become ready before the connection was made, so its present state
        // is taken in at once.
        surfaceChanged();
    }
    if (inputs_.control)
        inputs_.control->setWrite([this] { performPrimaryAction(); });
    // A run already going when the step is shown keeps the step writing until it ends.
    if (inputs_.codebase && !inputs_.mini) {
        inputs_.codebase->whenStepsChange(this, [this] { codebaseProgressChanged(); });
        codebaseProgressChanged();
    }
}

PlanStepModel::~PlanStepModel()
{
    // A write still followed ends with the step; the backend goes on writing the draft.
    endFollowing();
    // The button can outlive the step, and its handler holds a plain pointer to it; an empty
    // handler takes its place.
    if (inputs_.control)
        inputs_.control->setWrite([] {});
}

void PlanStepModel::notify()
{
    // The button is updated first, so whoever handles the signal finds it in agreement with the
    // step.
    syncControl();
    emit changed();
}

void PlanStepModel::setExecuting(bool executing)
{
    isExecutingAction_ = executing;
    notify();
}

void PlanStepModel::setLoadError(std::optional<QString> error)
{
    loadError_ = std::move(error);
    notify();
}

// An embedded step fetches its stances when its surface becomes ready, and asks again only when
// it becomes ready anew: a failed proposal is not re-sent on every change of the surface.
void PlanStepModel::surfaceChanged()
{
    // Only the edge counts: going from loading to ready fetches once, a further change while ready
    // fetches nothing, and ready, loading, ready fetches a second time.
    const bool ready = effectivePhase() == Phase::writes;
    if (ready != surfaceReady_) {
        surfaceReady_ = ready;
        if (ready)
            detach(this, [this](Bound bound) { return bound(loadStances()); }, QStringLiteral("PlanStepModel"));
    }
    notify();
}

void PlanStepModel::codebaseProgressChanged()
{
    std::optional<CodebaseStepProgress> progress = inputs_.codebase->progress(stepKey());
    // A notice may come without news for this step; equal progress must not open a draft or show
    // an error twice.
    if (progress == codebaseProgress_)
        return;
    codebaseProgress_ = std::move(progress);
    if (!codebaseProgress_)
        return;
    if (codebaseProgress_->isRunning && !isExecutingAction_) {
        setExecuting(true);
        return;
    }
    // An outcome met while the step is not writing is only remembered. A step shown after its run
    // has finished therefore doesn't open the draft by itself.
    if (!isExecutingAction_)
        return;
    // The id is a copy, so it stays valid if a handler of the change signal leads to new progress.
    // The host is called last, once the step's own state is settled.
    if (const std::optional<QString> finished = codebaseProgress_->finishedAssetID) {
        resolvedAssetId_ = finished;
        setExecuting(false);
        inputs_.onOpenDraft(*finished);
    } else if (codebaseProgress_->failure) {
        // Assigned directly, as the call that follows notifies for both changes.
        loadError_ = codebaseProgress_->failure;
        setExecuting(false);
    } else if (codebaseProgress_->wasStopped) {
        wasStopped_ = true;
        setExecuting(false);
    }
}

TaskPlanAction PlanStepModel::effectiveAction() const
{
    TaskPlanAction action = inputs_.action;
    if (chosenType_)
        action.type = *chosenType_;
    return action;
}

PlanStepEdits PlanStepModel::currentEdits() const
{
    PlanStepEdits edits;
    // A new edit wins over the stored one; with neither, the instruction stays absent and the
    // prompt's own can show through.
    edits.instruction = editedInstruction_ ? editedInstruction_ : storedEdits_ ? storedEdits_->instruction : std::nullopt;
    StepStance stance{pickedStance_, std::nullopt};
    if (!stanceText_.trimmed().isEmpty())
        stance.text = stanceText_;
    edits.stance = stance;
    // Requirements the user has emptied give an empty list, which differs from the absent value of
    // requirements nobody has touched.
    if (requirementsEdited_)
        edits.requirements = requirementLines();
    else if (storedEdits_)
        edits.requirements = storedEdits_->requirements;
    return edits;
}

std::vector<QString> PlanStepModel::requirementLines() const
{
    // Blank lines are dropped and the rest trimmed: " a ", "" and "b" give the two requirements
    // "a" and "b".
    std::vector<QString> lines;
    for (const QString& piece : editedRequirements_.split(QLatin1Char('\n'))) {
        QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.push_back(std::move(line));
    }
    return lines;
}

QString PlanStepModel::displayedInstruction() const
{
    const std::optional<TaskActionPrompt>& prompt = resolvedPrompt_ ? resolvedPrompt_ : inputs_.prompt;
    const std::optional<QString> promptInstruction =
        prompt && prompt->prompt ? prompt->prompt->instruction : std::nullopt;
    // The first text that isn't blank wins, so an instruction edited down to nothing falls back to
    // the prompt, then to the action's description and title.
    return firstNonBlank(currentEdits().instruction, promptInstruction, inputs_.action.description,
                         inputs_.action.title);
}

PlanStepModel::Phase PlanStepModel::effectivePhase() const
{
    const PlanStepSurface* mini = inputs_.mini;
    if (!mini)
        return phase_;
    using Status = PlanStepSurface::Status;
    // Until the surface has settled, what it will hand over is unknown, so the step neither writes
    // nor fetches stances.
    if (mini->status() == Status::idle || mini->status() == Status::loading)
        return Phase::deciding;
    return mini->isEmailDraftSurface() || mini->handsOffToPlan() ? Phase::writes : Phase::surface;
}

QString PlanStepModel::primaryTitle() const
{
    // An existing draft comes before a stopped run, matching the primary action, which opens a
    // known draft instead of writing.
    if (resolvedAssetId_)
        return tr("Open");
    if (wasStopped_)
        return tr("Write again");
    return effectiveAction().type != TaskActionType::email ? tr("Write") : tr("Write the email");
}

QString PlanStepModel::stepKey() const
{
    // Task "t1" with action "a2" gives "t1/a2". Codebase progress and journal entries are both
    // looked up by this key, so changing its form would lose sight of entries already kept.
    return inputs_.taskId + QLatin1Char('/') + inputs_.action.id;
}

std::vector<ContextPoint> PlanStepModel::contextPoints() const
{
    const TaskActionPrompt content =
        planStepContent(effectiveAction(), resolvedPrompt_ ? resolvedPrompt_ : inputs_.prompt, currentEdits());
    return content.prompt && content.prompt->contextPoints ? *content.prompt->contextPoints : std::vector<ContextPoint>{};
}

ActionPromptPayload PlanStepModel::promptPayload() const
{
    const TaskActionPrompt content =
        planStepContent(effectiveAction(), resolvedPrompt_ ? resolvedPrompt_ : inputs_.prompt, currentEdits());
    ActionPromptPayload payload;
    payload.instruction = content.prompt->instruction.value_or(QString());
    for (const ContextPoint& point : content.prompt->contextPoints.value_or(std::vector<ContextPoint>{}))
        payload.contextPoints.push_back({{QStringLiteral("label"), point.label}, {QStringLiteral("content"), point.content}});
    payload.outputRequirements = content.prompt->outputRequirements.value_or(std::vector<QString>{});
    return payload;
}

bool PlanStepModel::hasStance() const
{
    return pickedStance_ || !stanceText_.trimmed().isEmpty();
}

void PlanStepModel::seedRequirements(const std::optional<TaskActionPrompt>& prompt)
{
    // A prompt that arrives late must not overwrite what the user has typed.
    if (requirementsEdited_)
        return;
    std::vector<QString> lines;
    // A stored list wins even when it is empty, so requirements the user once removed don't return
    // from the prompt.
    if (storedEdits_ && storedEdits_->requirements)
        lines = *storedEdits_->requirements;
    else if (prompt && prompt->prompt)
        lines = prompt->prompt->outputRequirements.value_or(std::vector<QString>{});
    editedRequirements_ = QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n'));
}

void PlanStepModel::syncControl()
{
    if (!inputs_.control)
        return;
    const bool canWrite = hasStance() && effectivePhase() == Phase::writes;
    inputs_.control->setCanWrite(canWrite && !isExecutingAction_);
    inputs_.control->setIsWriting(isExecutingAction_);
}

void PlanStepModel::setExistingAssetId(std::optional<QString> assetId)
{
    // Withdrawing the host's id clears the resolved draft only if it is that same one. With old
    // "a" and resolved "b", a draft the step found itself, "b" stays.
    const std::optional<QString> old = std::exchange(inputs_.existingAssetId, assetId);
    if (assetId)
        resolvedAssetId_ = assetId;
    else if (old && resolvedAssetId_ == old)
        resolvedAssetId_.reset();
    notify();
}

void PlanStepModel::openDraft(QString assetId)
{
    resolvedAssetId_ = assetId;
    notify();
    inputs_.onOpenDraft(assetId);
}

void PlanStepModel::pickStance(std::optional<QString> option)
{
    // A cleared pick comes as an empty text: nothing is picked then.
    pickedStance_ = option && !option->isEmpty() ? option : std::nullopt;
    notify();
    // A cleared pick is passed on as an empty text, not as an absent one; the absent second
    // argument is the own words, which this change doesn't touch.
    saveStance(option.value_or(QString()), std::nullopt);
}

void PlanStepModel::setStanceText(const QString& text)
{
    if (stanceText_ == text)
        return;
    stanceText_ = text;
    // Journaled before the pause starts, so a crash during the wait doesn't lose the words.
    journalOwnWords();
    ownWords_.edited(ownWordsDelay_);
    flushOwnWordsOnQuit();
    notify();
}

void PlanStepModel::saveOwnWords()
{
    // This also runs ahead of the timer, when saves are being finished or words restored; stopping
    // it prevents a second save of the same words.
    ownWords_.stop();
    saveStance(std::nullopt, stanceText_.trimmed());
}

QCoro::Task<void> PlanStepModel::finishSaves()
{
    if (ownWords_.isWaiting())
        saveOwnWords();
    // Saves wait for the one before them, so the end of the last covers all earlier ones. The
    // local pointer keeps that save alive even if a newer one replaces it during the wait.
    if (std::shared_ptr<PlanStepSave> pending = saveTail_)
        co_await Bound(this)(pending->waitForFinish());
}

// Words typed within the pause before a quit reach the backend while its services still run.
void PlanStepModel::flushOwnWordsOnQuit()
{
    // Registered once, at the first typing; later keystrokes find the registration in place.
    if (!quitFlush_) {
        quitFlush_ = QuitFlush::shared().add([this, owned = Bound(this)] {
            return whileOwned(owned, [this](Bound) { return sendOwnWordsAtQuit(); });
        });
    }
}

std::shared_ptr<DraftJournal> PlanStepModel::journal() const
{
    // Without an account, a sync manager or a database there is no journal, and callers then skip
    // journaling.
    const std::shared_ptr<AppDatabase> database = deps_ ? deps_->database() : nullptr;
    return database ? database->drafts() : nullptr;
}

void PlanStepModel::journalOwnWords() const
{
    const std::shared_ptr<DraftJournal> drafts = journal();
    if (!drafts)
        return;
    // A field emptied on the way to new words takes the entry away.
    drafts->write(DraftJournal::planStepWordsKey(stepKey()), {stanceText_, savedStance_.text.value_or(QString())});
}

void PlanStepModel::settleOwnWords(DraftJournal* drafts, const QString& key, const PlanStepEdits& saved)
{
    if (!drafts || !saved.stance || !saved.stance->text)
        return;
    // Saved trimmed: the entry holds the words as typed.
    if (const std::optional<DraftJournal::Draft> entry = drafts->read(key); entry && entry->text.trimmed() == *saved.stance->text)
        drafts->remove(key);
}

void PlanStepModel::restoreJournaledOwnWords()
{
    const std::shared_ptr<DraftJournal> drafts = journal();
    if (!drafts)
        return;
    const QString key = DraftJournal::planStepWordsKey(stepKey());
    const std::optional<DraftJournal::Draft> entry = drafts->read(key);
    if (!entry)
        return;
    // The journal never hands out blank words; words the step already shows need no save.
    if (entry->text.trimmed() == stanceText_.trimmed()) {
        drafts->remove(key);
        return;
    }
    stanceText_ = entry->text;
    // The entry is left in place here, so if this save fails the words are still there for another
    // load.
    saveOwnWords();
}

} // namespace keldra
