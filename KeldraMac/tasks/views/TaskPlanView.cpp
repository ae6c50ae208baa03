/*
 * Builds the page of one task's plan from its view model and makes it again whenever the plan, its
 * state, its edited texts or its documents change. A rebuild goes through showState: the holders
 * of step views are set aside, the old page is dropped, the plan, a message or a skeleton takes
 * its place, and focus and scrolling are put back. Which steps are open is kept in openSteps_,
 * apart from the widgets, and copied to the tab's state. Views of open steps outlive a rebuild
 * with their document lists, while the other lists are made anew. A change in the shared work list
 * is passed to the lists in place unless the documents section has to come or go.
 */
#include "tasks/views/TaskPlanView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/PlanHeaderText.h"
#include "tasks/PlanStepContent.h"
#include "tasks/TaskActionTypeStyle.h"
#include "tasks/TaskTabState.h"
#include "tasks/views/PlanStepRow.h"
#include "tasks/views/PlanStepView.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/RevealClip.h"
#include "ui/InlineEditableText.h"
#include "ui/Appearance.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlanSectionHeader.h"
#include "ui/SkeletonShape.h"
#include "ui/Symbols.h"
#include "work/MacWorkMenuState.h"
#include "work/PlanDocumentStatus.h"
#include "work/SharedWorkList.h"
#include "work/WorkActions.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacPlanDocumentList.h"
#include "work/views/MacWorkMenuDialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

using namespace std::chrono_literals;

namespace {

// The text format is fixed to plain, so a title or an error message that contains markup is shown
// as it was written. The colour goes into the label's own palette at creation and does not follow
// a later change of appearance.
QLabel* textLabel(const QString& objectName, const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAccessibleName(text);
    return label;
}

QLabel* textLabel(const QString& text, int pointSize, bool bold, const QColor& colour, QWidget* parent)
{
    return textLabel(QString(), text, Fonts::system(pointSize, bold ? QFont::Bold : QFont::Normal), colour, parent);
}

// A step's row while the plan is written: its type tile and its title, greyed.
QWidget* skeletonActionRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("plan-skeleton-action"));
    // The mouse passes through to what lies below, as a placeholder has nothing to press.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(8);
    line->addWidget(new SkeletonShape(16, 16, 4, row));
    line->addWidget(new SkeletonShape(280, 14, 6, row));
    line->addStretch();
    return row;
}

// Recommended steps first, each group in plan order.
std::vector<TaskPlanAction> displayOrder(std::vector<TaskPlanAction> actions)
{
    // Stable, so plan order holds within both groups: with B and D recommended, A, B, C, D becomes
    // B, D, A, C. A missing flag counts as not recommended.
    std::stable_partition(actions.begin(), actions.end(),
                          [](const TaskPlanAction& action) { return action.isRecommended.value_or(false); });
    return actions;
}

} // namespace

TaskPlanView::TaskPlanView(std::unique_ptr<TaskPlanViewModel> viewModel, std::optional<QString> requestedStepId,
                           std::shared_ptr<APIClient> apiClient, std::shared_ptr<ShapeSyncManager> shapeSyncManager,
                           QWidget* parent)
    : QWidget(parent)
    , viewModel_(std::move(viewModel))
    , requestedStepId_(std::move(requestedStepId))
    , apiClient_(std::move(apiClient))
    , shapeSyncManager_(std::move(shapeSyncManager))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("task-plan"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // One handler is enough for the four signals, because showState reads what it needs from the
    // model and makes the page from scratch.
    for (auto signal : {&TaskPlanViewModel::planChanged, &TaskPlanViewModel::stateChanged,
                        &TaskPlanViewModel::editableChanged, &TaskPlanViewModel::documentsChanged})
        connect(viewModel_.get(), signal, this, &TaskPlanView::showState);
    // Colours are taken when the content is made, so a new appearance makes it again.
    connect(&Appearance::shared(), &Appearance::changed, this, &TaskPlanView::showState);
    // Shown before the load starts, so the page has content while the database is awaited. What
    // setWorkList and setCodebase bring comes later, and both of them show the state again.
    showState();
    connectAndLoad();
}

TaskPlanView::~TaskPlanView() = default;

// The account's database may still be opening: up to five seconds, then the load goes on without,
// and starts again once it opens.
void TaskPlanView::connectAndLoad()
{
    // Without a client no load is started, and the page stays with what the model already holds.
    if (!apiClient_)
        return;
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        const TaskPlanViewModel::Sleep sleep = viewModel_->sleep();
        // Fifty waits of 100 ms make the five seconds. The database is looked at before each wait,
        // so one that is already open costs no delay, and a missing sync manager skips the loop.
        for (int wait = 0; shapeSyncManager_ && wait < 50 && !shapeSyncManager_->database(); ++wait)
            co_await bound(sleep(100ms));
        viewModel_->setApiClient(apiClient_);
        viewModel_->setDatabase(shapeSyncManager_ ? shapeSyncManager_->database() : nullptr);
        viewModel_->setShapeSyncManager(shapeSyncManager_.get());
        // The watch is set before the load is awaited, so a database that opens while the load is
        // still running is noticed too.
        if (shapeSyncManager_ && !shapeSyncManager_->database())
            reloadWhenDatabaseOpens();
        co_await bound(viewModel_->load());
    }, QStringLiteral("TaskPlanView"));
}

void TaskPlanView::reloadWhenDatabaseOpens()
{
    // The connection doubles as the flag that a wait is on, so a further load without a database
    // does not add a second one.
    if (databaseWait_)
        return;
    databaseWait_ = connect(shapeSyncManager_.get(), &ShapeSyncManager::databaseChanged, this, [this] {
        // A change that still leaves no database keeps the wait going.
        if (!shapeSyncManager_->database())
            return;
        // Cleared before the restart, so that connectAndLoad can set a new wait if it needs one.
        disconnect(std::exchange(databaseWait_, {}));
        // The load in progress was started without the database; it is cancelled before the next
        // one begins, so that the two do not run side by side.
        viewModel_->cancelLoad();
        connectAndLoad();
    });
}

void TaskPlanView::showState()
{
    // The plan made again keeps the user's place: the focus (a step row hands it to its successor,
    // a control in an open step gets it back) and how far the plan was scrolled.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Focus that sits elsewhere in the window is left where it is, so a rebuild in the background
    // does not pull it over.
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    // Rows are made again with the page, so a focused row is remembered by its object name, which
    // carries the step's id. Other widgets are remembered by the guarded pointer, which turns null
    // if they are deleted.
    const QString focusedRow = qobject_cast<PlanStepRow*>(focused.data()) ? focused->objectName() : QString();
    // Comes before the new content is made, because a changed plan may choose the open steps here
    // and stepEntry reads that choice while building.
    followPlanActions();
    // Of the contents only the plan is a scroll area, so after a message or the skeleton there is
    // no earlier position to restore.
    auto* oldScroll = qobject_cast<QScrollArea*>(content_);
    const int scrolled = oldScroll ? oldScroll->verticalScrollBar()->value() : 0;
    // The old content leaves the tree at once: an editor that committed may still be running in it.
    keepStepViews();
    if (content_) {
        layout_->removeWidget(content_);
        discardWidget(content_);
    }
    const TaskPlanViewModel& model = *viewModel_;
    // A plan that is there wins over the other states, so an error reported beside it does not
    // take it off the screen.
    if (model.plan())
        content_ = planSections();
    else if (model.noTranscript())
        content_ = messageState(QStringLiteral("waveform.slash"), tr("No meeting linked"),
                                tr("This task wasn't created from a meeting, so an AI plan can't be generated. Plans "
                                   "require meeting context to provide actionable recommendations."),
                                false);
    else if (model.error())
        content_ = messageState(QStringLiteral("exclamationmark.triangle"), tr("Failed to generate plan"), *model.error(),
                                true);
    else
        content_ = loadingSkeleton();
    layout_->addWidget(content_);
    // Shown now rather than when the layout gets round to it, since restorePlace gives the focus
    // back only to a widget that is already visible.
    content_->show();
    restorePlace(focused, focusedRow, oldScroll ? std::optional<int>(scrolled) : std::nullopt);
    if (auto* scroll = qobject_cast<QScrollArea*>(content_); scroll && scrollTarget_)
        scrollToTarget(*scroll);
}

// The step is brought to the top as soon as the plan is laid out tall enough, after the old place is
// restored, also when the plan is made again meanwhile; the user's own scrolling ends the wait.
void TaskPlanView::scrollToTarget(QScrollArea& scroll)
{
    QScrollBar* bar = scroll.verticalScrollBar();
    const auto bringUp = [this, &scroll, bar] {
        if (!scrollTarget_)
            return;
        // A row that cannot be found counts as standing at the current position, so the comparison
        // below succeeds and the wait ends.
        const QWidget* row = scroll.widget()->findChild<QWidget*>(QStringLiteral("plan-step-") + *scrollTarget_);
        const int top = row ? row->mapTo(scroll.widget(), QPoint()).y() : bar->value();
        // The bar cuts the value to its range, and that tells whether the page is tall enough yet.
        // For a row at 900 and a maximum of 600 it stops at 600, the target stays, and the next
        // range change tries again; with a maximum of 1000 it reaches 900 and the target is
        // cleared.
        bar->setValue(top);
        if (bar->value() == top)
            scrollTarget_.reset();
    };
    // A new range is the plan laid out anew; before that every row is still at the top.
    connect(bar, &QScrollBar::rangeChanged, bar, bringUp);
    // This signal comes from wheel, keys and slider and not from setValue, so the moves made above
    // do not end the wait. The bar is the context of both connections, so they go when this page's
    // scroll area does.
    connect(bar, &QScrollBar::actionTriggered, bar, [this] { scrollTarget_.reset(); });
}

void TaskPlanView::followPlanActions()
{
    const std::vector<TaskPlanAction> actions = viewModel_->plan() ? viewModel_->plan()->actions : std::vector<TaskPlanAction>{};
    QStringList ids;
    for (const TaskPlanAction& action : actions)
        ids << action.id;
    // Only the ids and their order are compared. A step with a new title changes nothing here,
    // while one added, removed or moved runs the choice of open steps again.
    if (ids == planActionIds_)
        return;
    // Set before the choice is made, because rememberOpenSteps goes through this list to save the
    // open steps in plan order.
    planActionIds_ = ids;
    applyInitialSteps(actions);
}

// Chosen once per screen: a plan made again keeps the user's open steps, and only a step asked for
// opens one after that.
void TaskPlanView::applyInitialSteps(const std::vector<TaskPlanAction>& actions)
{
    // The pending step is tried first, so a step asked for opens even after the initial choice has
    // been made. An empty plan uses up no choice: it is left for when the steps arrive.
    if (consumePendingStep(actions) || choseInitialStep_ || actions.empty())
        return;
    choseInitialStep_ = true;
    // A step requested at construction outranks the saved ones. A saved list counts even when it
    // is empty and then opens nothing; initialStepId is asked only when there is no saved list.
    const std::optional<QStringList> saved = requestedStepId_ ? std::nullopt : savedOpenSteps();
    if (saved) {
        openSteps_.clear();
        // Going through the plan and not through the saved list drops ids that the plan no longer
        // has, and makes the target the first open step in plan order: s3, s1 saved against a plan
        // of s1, s2, s3 gives s1.
        for (const TaskPlanAction& action : actions) {
            if (!saved->contains(action.id))
                continue;
            openSteps_.insert(action.id);
            if (!scrollTarget_)
                scrollTarget_ = action.id;
        }
    } else if (const std::optional<QString> first = initialStepId(actions, requestedStepId_)) {
        openSteps_ = {*first};
    }
    rememberOpenSteps();
}

// A step another screen asked for is taken once the plan has it; until then it waits.
bool TaskPlanView::consumePendingStep(const std::vector<TaskPlanAction>& actions)
{
    if (!appState_)
        return false;
    const std::map<QString, QString>& pending = appState_->account().pendingPlanSteps();
    const auto found = pending.find(viewModel_->taskId());
    if (found == pending.end())
        return false;
    // A copy, because the entry it is read from may go when the pending step is taken below.
    const QString stepId = found->second;
    if (std::none_of(actions.begin(), actions.end(), [&](const TaskPlanAction& action) { return action.id == stepId; }))
        return false;
    // Reached only when the plan has the step, so a request made too early is not used up.
    appState_->account().takePendingPlanSteps(viewModel_->taskId());
    // This stands as the screen's initial choice, so the saved steps or the default one are not
    // opened as well.
    choseInitialStep_ = true;
    openSteps_.insert(stepId);
    scrollTarget_ = stepId;
    rememberOpenSteps();
    return true;
}

void TaskPlanView::setOpenStepsState(TaskTabState* state)
{
    // Only the pointer is stored. The saved steps are read when the initial choice is made, so the
    // state has to be set before the plan's steps first arrive for them to count.
    openStepsState_ = state;
}

std::optional<QStringList> TaskPlanView::savedOpenSteps() const
{
    if (!openStepsState_)
        return std::nullopt;
    const auto kept = openStepsState_->planOpenSteps().find(viewModel_->taskId());
    if (kept == openStepsState_->planOpenSteps().end())
        return std::nullopt;
    return kept->second;
}

// In plan order; an empty list is kept too: every step was closed.
void TaskPlanView::rememberOpenSteps()
{
    // Before the initial choice openSteps_ does not yet say anything about the user's steps, and
    // writing it would replace what was saved for the task.
    if (!choseInitialStep_ || !openStepsState_)
        return;
    QStringList open;
    // An open id that the plan no longer has is not saved: with s1 and s9 open and a plan of s1
    // and s2, only s1 is written.
    for (const QString& id : planActionIds_) {
        if (openSteps_.contains(id))
            open << id;
    }
    // The map also holds the entries of other tasks, so it is copied, changed for this task and
    // set as a whole.
    std::map<QString, QStringList> kept = openStepsState_->planOpenSteps();
    kept[viewModel_->taskId()] = open;
    openStepsState_->setPlanOpenSteps(std::move(kept));
}

void TaskPlanView::restorePlace(QPointer<QWidget> focused, const QString& focusedRow, std::optional<int> scrolled)
{
    if (auto* row = focusedRow.isEmpty() ? nullptr : content_->findChild<PlanStepRow*>(focusedRow))
        row->setFocus(Qt::OtherFocusReason);
    else if (focused && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
    auto* scroll = qobject_cast<QScrollArea*>(content_);
    if (!scroll || !scrolled)
        return;
    // The new plan has its height once it is laid out, when the loop turns.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The bar is the context, so the call is dropped if the bar is destroyed before the loop
    // turns. A plan that has become shorter stops the value at its end.
    QMetaObject::invokeMethod(bar, [bar, value = *scrolled] { bar->setValue(value); }, Qt::QueuedConnection);
}

QWidget* TaskPlanView::messageState(const QString& symbolName, const QString& title, const QString& message,
                                    bool offersRetry)
{
    auto* state = new QWidget(this);
    // offersRetry stands for the failed state as a whole: it chooses the name as well as the
    // button below.
    state->setObjectName(offersRetry ? QStringLiteral("plan-failed") : QStringLiteral("plan-no-meeting"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(48, 0, 48, 0);
    column->setSpacing(12);
    column->addStretch();
    auto* symbol = new QLabel(state);
    symbol->setObjectName(QStringLiteral("plan-state-symbol"));
    symbol->setPixmap(Symbols::pixmap(symbolName, 28, Palette::secondaryLabel(), devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* heading = textLabel(QStringLiteral("plan-state-title"), title, Fonts::system(15, QFont::DemiBold), Palette::label(),
                              state);
    auto* body = textLabel(QStringLiteral("plan-state-message"), message, Fonts::system(13), Palette::secondaryLabel(), state);
    // Centred between stretches rather than by the layout's alignment, which would give a wrapping
    // label the width of its hint and the height of one line.
    for (QLabel* label : {heading, body}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setMaximumWidth(420);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        auto* centred = new QHBoxLayout;
        centred->addStretch();
        centred->addWidget(label);
        centred->addStretch();
        column->addLayout(centred);
    }
    if (offersRetry) {
        auto* slot = new QWidget(state);
        auto* padded = new QVBoxLayout(slot);
        padded->setContentsMargins(0, 4, 0, 0);
        auto* retry = new PlanSecondaryButton(tr("Try Again"), [this] {
            // The button only starts the work. The page changes when the model signals, through
            // the same rebuild as for any other state.
            detach(this, [this](Bound bound) { return bound(viewModel_->generatePlan()); }, QStringLiteral("TaskPlanView"));
        }, slot);
        retry->setAccessibleName(tr("Try Again"));
        padded->addWidget(retry);
        column->addWidget(slot, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return state;
}

QWidget* TaskPlanView::loadingSkeleton()
{
    auto* skeleton = new QWidget(this);
    skeleton->setObjectName(QStringLiteral("plan-loading"));
    auto* column = new QVBoxLayout(skeleton);
    // The same margins as in planSections, so the plan appears where its outline stood. Change the
    // two together.
    column->setContentsMargins(48, 16, 48, 100);
    column->setSpacing(16);
    column->addWidget(new SkeletonShape(260, 22, 6, skeleton));
    for (int pair = 0; pair < 2; ++pair) {
        column->addWidget(new SkeletonShape(std::nullopt, 12, 6, skeleton));
        column->addWidget(new SkeletonShape(320, 12, 6, skeleton));
    }
    column->addSpacing(12);
    column->addWidget(new PlanSectionHeader(tr("Actions"), PlanSectionStyle::actions(), std::nullopt, skeleton));
    for (int row = 0; row < 3; ++row)
        column->addWidget(skeletonActionRow(skeleton));
    column->addStretch();
    return skeleton;
}

void TaskPlanView::commitContext(const QString& text)
{
    TaskPlanViewModel* model = viewModel_.get();
    // The text is captured by value, because the save may still be running when the caller's
    // string is gone.
    detach(model, [model, text](Bound bound) {
        return bound(model->updateHeader(EditablePlanHeader::Field::context, text));
    }, QStringLiteral("TaskPlanView"));
}

// Importance is saved before the cost of inaction, which is sent only when it changed.
void TaskPlanView::commitWhyItMatters(const QString& text)
{
    TaskPlanViewModel* model = viewModel_.get();
    const auto [importance, costOfInaction] = splitWhyItMatters(text);
    detach(model, [model, importance = importance, costOfInaction = costOfInaction](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->updateHeader(EditablePlanHeader::Field::importance, importance));
        // Compared only after the first save has come back, so against what the model holds by
        // then. An edit that touches just the importance makes one save and not two.
        if (model->editable().costOfInaction != costOfInaction)
            co_await bound(model->updateHeader(EditablePlanHeader::Field::costOfInaction, costOfInaction));
    }, QStringLiteral("TaskPlanView"));
}

QWidget* TaskPlanView::saveErrorRow(const QString& message, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("plan-save-error"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* symbol = new QLabel(row);
    symbol->setObjectName(QStringLiteral("plan-save-error-symbol"));
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), 12, Palette::red(), devicePixelRatioF()));
    line->addWidget(symbol);
    line->addWidget(textLabel(QStringLiteral("plan-save-error-text"), message, Fonts::system(12), Palette::secondaryLabel(), row));
    auto* retry = new QPushButton(tr("Try Again"), row);
    retry->setObjectName(QStringLiteral("plan-save-retry"));
    retry->setFont(Fonts::system(12, QFont::DemiBold));
    retry->setAccessibleName(tr("Try Again"));
    TaskPlanViewModel* model = viewModel_.get();
    // The model is both the context and what the retry runs on, so the saves do not depend on this
    // row, which a rebuild replaces.
    connect(retry, &QPushButton::clicked, model, [model] {
        detach(model, [model](Bound bound) { return bound(model->retryPendingSaves()); }, QStringLiteral("TaskPlanView"));
    });
    line->addWidget(retry);
    line->addStretch();
    return row;
}

void TaskPlanView::setCodebase(CodebaseDesignCapability* codebase)
{
    // The pointer reaches a step through the inputs that its view is made with, so a view that is
    // already open keeps the one it was given.
    codebase_ = codebase;
    showState();
}

// The task's title over the two texts that explain it, each under its own header.
QWidget* TaskPlanView::headerSection(const EditablePlanHeader& header, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("plan-header-section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(textLabel(QStringLiteral("plan-title"), viewModel_->taskTitle(),
                                Fonts::named(QStringLiteral("Charter-Bold"), 22), Palette::headingInk(), section));
    const QFont serif = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    const auto block = [&](const QString& title, const PlanSectionStyle& style, InlineEditableText* field) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(8);
        lines->addWidget(new PlanSectionHeader(title, style, std::nullopt, section));
        lines->addWidget(field);
        column->addLayout(lines);
    };
    auto* context = new InlineEditableText(header.context, tr("Add context"), serif, [this](const QString& text) {
        commitContext(text);
    }, {}, section);
    context->setObjectName(QStringLiteral("plan-context"));
    block(tr("Context"), PlanSectionStyle::context(), context);
    // One editor stands for two fields of the plan: whyItMattersText joins importance and cost of
    // inaction, and commitWhyItMatters splits them again. A change in how they are joined has to
    // be matched in the split.
    auto* why = new InlineEditableText(whyItMattersText(header), tr("Add why it matters"), serif, [this](const QString& text) {
        commitWhyItMatters(text);
    }, {}, section);
    why->setObjectName(QStringLiteral("plan-why"));
    block(tr("Why it matters"), PlanSectionStyle::why(), why);
    // A failed save is reported beside the texts and not as the failed page, since the plan is
    // still there to read and edit.
    if (const auto& saveError = viewModel_->saveError())
        column->addWidget(saveErrorRow(*saveError, section));
    return section;
}

QWidget* TaskPlanView::planSections()
{
    // Requires a plan in the model, which showState checks before it calls this.
    const TaskPlan& plan = *viewModel_->plan();
    const EditablePlanHeader& header = viewModel_->editable();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("plan-sections"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The plan follows the pane's width; its texts wrap or are cut.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sections = new QWidget(scroll);
    // The 96 are the two side margins of 48, which leaves the content itself at most 760 wide.
    sections->setMaximumWidth(760 + 96);
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(48, 16, 48, 100);
    column->setSpacing(24);
    column->addWidget(headerSection(header, sections));
    auto* actionsSection = new QWidget(sections);
    actionsSection->setObjectName(QStringLiteral("plan-actions-section"));
    auto* actionsColumn = new QVBoxLayout(actionsSection);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(8);
    column->addWidget(actionsSection);
    // A plan without actions has no count: its steps are still being written, or there are none.
    auto* actionsHeading = new PlanSectionHeader(
        tr("Actions"), PlanSectionStyle::actions(),
        plan.actions.empty() ? std::nullopt : std::optional<int>(int(plan.actions.size())), actionsSection);
    actionsHeading->setObjectName(QStringLiteral("plan-actions-heading"));
    actionsColumn->addWidget(actionsHeading);
    if (plan.actions.empty() && viewModel_->isGenerating()) {
        for (int row = 0; row < 3; ++row)
            actionsColumn->addWidget(skeletonActionRow(actionsSection));
    } else if (plan.actions.empty()) {
        auto* none = textLabel(tr("No suggested actions yet."), 13, false, Palette::secondaryLabel(), actionsSection);
        none->setObjectName(QStringLiteral("plan-no-actions"));
        actionsColumn->addWidget(none);
    }
    // The pointers of the old page are dropped before stepList and documentsSection enter the new
    // lists. stepDocumentsPanes_ is left as it is, because those lists live on inside the kept
    // step views.
    documentsPanes_.clear();
    if (!plan.actions.empty())
        actionsColumn->addWidget(stepList(plan, actionsSection));
    if (QWidget* documents = documentsSection(sections))
        column->addWidget(documents);
    column->addStretch();
    // Handed over once it is filled, as QScrollArea wants the widget's layout in place by then.
    // From here on the scroll area owns it.
    scroll->setWidget(sections);
    return scroll;
}

void TaskPlanView::setWorkList(AppState* appState)
{
    appState_ = appState;
    // The menu state, its dialogs and the connections are made once, for the first app state
    // given. From then on menuState_ exists whenever appState_ does, which the document lists rely
    // on when they dereference it.
    if (appState_ && !menuState_) {
        menuState_ = new MacWorkMenuState(this);
        new MacWorkMenuDialogs(*this, *menuState_, [this] { return workActions(); });
        SharedWorkList& shared = SharedWorkList::of(*appState_);
        // The shared list may have no model yet or change it later, so this runs once now and
        // again on modelChanged. The unique connection keeps a model that is met twice from
        // refreshing the lists twice for one snapshot.
        const auto follow = [this, &shared] {
            if (shared.model())
                connect(shared.model().get(), &WorkListViewModel::snapshotChanged, this,
                        &TaskPlanView::refreshDocumentsPanes, Qt::UniqueConnection);
            refreshDocumentsPanes();
        };
        connect(&shared, &SharedWorkList::modelChanged, this, follow);
        follow();
        connect(&appState_->account(), &AccountState::pendingPlanStepsChanged, this, [this] {
            // A step asked for while the plan is on screen opens at once. If the plan does not
            // have it, nothing is rebuilt and the request stays pending.
            if (viewModel_->plan() && consumePendingStep(viewModel_->plan()->actions))
                showState();
        });
    }
    showState();
}

std::optional<WorkActions> TaskPlanView::workActions() const
{
    if (!apiClient_ || !shapeSyncManager_)
        return std::nullopt;
    // Made at the time of asking, with the database as it is then. The lists and dialogs hold a
    // callback to this method and not a result, so one that opened after they were built is picked
    // up.
    return WorkActions(apiClient_, shapeSyncManager_->database());
}

std::vector<WorkListItem> TaskPlanView::linkedWork(const std::optional<QString>& stepId) const
{
    if (!appState_)
        return {};
    const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(*appState_).model();
    if (!model)
        return {};
    std::set<QString> planSteps;
    if (const auto& plan = viewModel_->plan())
        for (const TaskPlanAction& action : plan->actions)
            planSteps.insert(action.id);
    std::vector<WorkListItem> linked;
    for (WorkListItem& item : workItemsForTaskID(viewModel_->taskId(), model->snapshot().items)) {
        const std::optional<QString>& actionId = item.row.root.actionId;
        // Work of a step that this plan does not have counts as plan level, so it still shows
        // somewhere: with steps s1 and s2, an item linked to s9 lands in the documents section.
        const bool atPlanLevel = !actionId || !planSteps.contains(*actionId);
        // With a step given, an item without an action never matches, since an empty optional
        // differs from one that holds a value.
        if (stepId ? actionId == stepId : atPlanLevel)
            linked.push_back(std::move(item));
    }
    return linked;
}

MacPlanDocumentList* TaskPlanView::documentsPane(const std::optional<QString>& stepId) const
{
    // The list of an open step sits in its step view and is looked up only there; the list of a
    // closed step, or the plan's own under no id, belongs to the page. The result is null where
    // there is none or it has been deleted.
    if (stepId && openSteps_.contains(*stepId)) {
        const auto found = stepDocumentsPanes_.find(*stepId);
        return found == stepDocumentsPanes_.end() ? nullptr : found->second.data();
    }
    const auto found = documentsPanes_.find(stepId);
    return found == documentsPanes_.end() ? nullptr : found->second.data();
}

// Documents attached to no step and the task's linked work of no step, under one count.
QWidget* TaskPlanView::documentsSection(QWidget* parent)
{
    // The lists cannot be made without the app state, so the section is left out even if there are
    // documents.
    if (!appState_)
        return nullptr;
    std::vector<WorkAsset> documents = viewModel_->documentsByAction().second;
    const std::size_t count = documents.size() + linkedWork(std::nullopt).size();
    // Two documents and one linked item give a heading of 3. At 0 there is no section, the same
    // condition that refreshDocumentsPanes tests; the two have to agree.
    if (count == 0)
        return nullptr;
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("plan-documents-section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new PlanSectionHeader(tr("Documents"), PlanSectionStyle::documents(), int(count), section);
    heading->setObjectName(QStringLiteral("plan-documents-heading"));
    column->addWidget(heading);
    column->addWidget(makeDocumentsPane(std::nullopt, std::move(documents), section));
    return section;
}

MacPlanDocumentList* TaskPlanView::makeDocumentsPane(const std::optional<QString>& stepId, std::vector<WorkAsset> documents,
                                                     QWidget* parent)
{
    if (!appState_)
        return nullptr;
    auto* pane = new MacPlanDocumentList(*appState_, viewModel_->taskId(), std::move(documents), linkedWork(stepId),
                                         *menuState_, [this] { return workActions(); }, Clock::system(), parent);
    // Entered under its step, or under no id for the plan's own list, so that
    // refreshDocumentsPanes can reach it without a rebuild.
    documentsPanes_[stepId] = pane;
    return pane;
}

// A new work list changes the statuses and the linked work, not the documents: the panes take it in
// place, so an edit on the plan goes on.
void TaskPlanView::refreshDocumentsPanes()
{
    const auto byAction = viewModel_->documentsByAction();
    // Linked work that comes or goes makes or takes away the plan's documents section.
    const bool wantsSection = viewModel_->plan() && (!byAction.second.empty() || !linkedWork(std::nullopt).empty());
    // The plan's own list stands for the section being on the page. Only when that differs from
    // what is wanted is the page made again.
    if (wantsSection != (documentsPane(std::nullopt) != nullptr)) {
        showState();
        return;
    }
    // A step without written documents yields an empty vector and is not skipped, so its list lets
    // go of what it showed before.
    const auto stepDocuments = [&byAction](const QString& stepId) {
        const auto written = byAction.first.find(stepId);
        return written != byAction.first.end() ? written->second : std::vector<WorkAsset>{};
    };
    for (auto& [stepId, pane] : documentsPanes_) {
        // The map is cleared only when a plan is built, so after a change to a message page its
        // pointers may be null.
        if (pane)
            pane->setInputs(stepId ? stepDocuments(*stepId) : byAction.second, linkedWork(stepId));
    }
    for (auto& [stepId, pane] : stepDocumentsPanes_) {
        if (pane)
            pane->setInputs(stepDocuments(stepId), linkedWork(stepId));
    }
}

// The step views leave the content before it goes, so an open step keeps its state and its work.
void TaskPlanView::keepStepViews()
{
    // This takes in closed steps that are still folding away: their holders stay in stepClips_
    // until they have settled, so a rebuild does not cut the motion short.
    for (auto& [id, clip] : stepClips_) {
        if (clip)
            setWidgetAside(*clip, *this);
    }
}

namespace {

// The spring a step opens and closes with: settled to within a fifth of a percent by the end of
// the run.
struct PlanStepSpring {
    static constexpr int milliseconds = motion::settle;
    static constexpr double response = 0.25;
    static constexpr double dampingFraction = 0.85;
};

// Used for the fade and for the fold alike, so both follow one curve over the same run.
QEasingCurve planStepSpringCurve()
{
    return Easing::springCurve<PlanStepSpring>();
}

// Opens or closes the step's holder on the spring, fading the step in or out with it.
void movePlanStep(RevealClip& clip, bool open)
{
    // A holder that is not visible closes at once, as there is no motion to see. Opening takes the
    // full run regardless, because the holder may only just be going onto the page.
    const int milliseconds = clip.isVisible() || open ? PlanStepSpring::milliseconds : 0;
    // The fade in starts from nothing, so the step is not seen at full strength for a moment
    // first.
    if (open)
        fade::to(clip.part(), 0, 0);
    fade::to(clip.part(), open ? 1 : 0, milliseconds, {}, planStepSpringCurve());
    clip.setOpen(open, milliseconds, planStepSpringCurve());
}

} // namespace

QWidget* TaskPlanView::stepClip(const TaskPlanAction& action, std::vector<WorkAsset> documents)
{
    PlanStepView* view = openStepView(action, std::move(documents));
    RevealClip* clip = stepClips_[action.id];
    // The mark left by setStep is used up here, so the step unfolds once and later rebuilds show
    // it open without motion.
    const bool unfolds = unfolding_.erase(action.id) > 0;
    if (!clip) {
        clip = new RevealClip(view, this);
        stepClips_[action.id] = clip;
        // Closed at first, so that there is something to unfold. A step that was open from the
        // start has no mark and skips this.
        if (unfolds)
            clip->setOpen(false);
        // A closed step's holder goes with its view once it has folded away; the documents list
        // that a closed step shows in its place comes with the next layout.
        connect(clip, &RevealClip::settled, this, [this, id = action.id, clip] {
            // The signal also comes when an opening has finished, and then the holder stays.
            if (clip->isOpen())
                return;
            // The step may have been opened again meanwhile and have a new holder under the same
            // id, so the entry is erased only if it still points to this one.
            if (const auto found = stepClips_.find(id); found != stepClips_.end() && found->second == clip)
                stepClips_.erase(found);
            clip->deleteLater();
            // Queued, so the page is not made again from inside the holder's own signal.
            QMetaObject::invokeMethod(this, &TaskPlanView::showState, Qt::QueuedConnection);
        });
    }
    clip->show();
    if (unfolds)
        movePlanStep(*clip, true);
    return clip;
}

PlanStepView* TaskPlanView::stepView(const QString& actionId) const
{
    const auto found = stepViews_.find(actionId);
    return found == stepViews_.end() ? nullptr : found->second.data();
}

void TaskPlanView::setStep(const QString& actionId, bool open)
{
    // The user's own choice of steps ends the wait to bring one to the top.
    scrollTarget_.reset();
    // A repeated request changes no step, though it has already ended the wait above.
    if (open == openSteps_.contains(actionId))
        return;
    const auto clip = stepClips_.find(actionId);
    if (open) {
        openSteps_.insert(actionId);
        // Read by stepClip during the showState below, which then plays the opening.
        unfolding_.insert(actionId);
        // A step opened again while it folds away starts afresh.
        if (clip != stepClips_.end()) {
            if (clip->second)
                clip->second->deleteLater();
            stepClips_.erase(clip);
        }
    } else {
        openSteps_.erase(actionId);
        unfolding_.erase(actionId);
        // With a holder the step folds first, and the view goes when the holder has settled.
        // Without one there is nothing to fold, so the view is deleted directly.
        if (clip != stepClips_.end() && clip->second)
            movePlanStep(*clip->second, false);
        else if (PlanStepView* view = stepView(actionId))
            view->deleteLater();
        // Forgotten now and not when the fold ends, so opening the step again in the meantime
        // makes a new view and a new list instead of taking up the ones that are leaving.
        stepViews_.erase(actionId);
        stepDocumentsPanes_.erase(actionId);
    }
    rememberOpenSteps();
    showState();
}

namespace {

// The latest update; of equal times the one earlier in the list.
const WorkAsset* newestDocument(const std::vector<WorkAsset>& documents)
{
    // Stays null for an empty list, and the row then gets no status. Otherwise the result points
    // into the caller's vector and is good only as long as that is.
    const WorkAsset* newest = nullptr;
    for (const WorkAsset& document : documents) {
        // Strictly later, so update times of 5, 9, 9 give the second document.
        if (!newest || document.updatedAt > newest->updatedAt)
            newest = &document;
    }
    return newest;
}

} // namespace

// The row's type: the one just picked in the open step, else the saved edit's, else the plan's.
// The steps sit flush, a divider between each two; each entry pads itself.
QWidget* TaskPlanView::stepList(const TaskPlan& plan, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("plan-step-list"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    const std::map<QString, std::vector<WorkAsset>> byAction = viewModel_->documentsByAction().first;
    for (const TaskPlanAction& action : displayOrder(plan.actions)) {
        // The layout is empty only before the first entry, so no divider stands above the first
        // step or below the last.
        if (entries->count() > 0)
            entries->addWidget(PaletteWidgets::divider(&Palette::separator, list));
        const auto written = byAction.find(action.id);
        const std::vector<WorkAsset> documents = written != byAction.end() ? written->second : std::vector<WorkAsset>{};
        entries->addWidget(stepEntry(action, documents, list));
    }
    return list;
}

QWidget* TaskPlanView::stepEntry(const TaskPlanAction& action, const std::vector<WorkAsset>& documents, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* stack = new QVBoxLayout(entry);
    stack->setContentsMargins(0, 8, 0, 8);
    stack->setSpacing(8);
    stack->addWidget(stepRow(action, documents, entry));
    // What opens under a step stands 50 in from its label.
    const auto indented = [stack](QWidget* under) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(50, 0, 0, 0);
        line->addWidget(under);
        stack->addLayout(line);
    };
    if (openSteps_.contains(action.id)) {
        indented(stepClip(action, documents));
    } else if (const auto closing = stepClips_.find(action.id); closing != stepClips_.end() && closing->second) {
        indented(closing->second);
        // Qt hides a widget when it moves to another parent, so the holder is shown again for the
        // rest of its motion.
        closing->second->show();
    } else if (!documents.empty()) {
        if (MacPlanDocumentList* pane = makeDocumentsPane(action.id, documents, entry)) {
            pane->setContentsMargins(50, 0, 0, 0);
            stack->addWidget(pane);
        }
    }
    return entry;
}

QWidget* TaskPlanView::stepRow(const TaskPlanAction& action, const std::vector<WorkAsset>& documents, QWidget* parent)
{
    PlanStepRow::Look look;
    look.type = action.type;
    if (const auto picked = typeOverrides_.find(action.id); picked != typeOverrides_.end())
        look.type = picked->second;
    else if (const auto edits = viewModel_->stepEdits(action.id); edits && edits->type)
        look.type = task_action_type::fromRaw(*edits->type).value_or(action.type);
    look.title = action.title;
    look.recommended = action.isRecommended.value_or(false);
    look.open = openSteps_.contains(action.id);
    if (const WorkAsset* newest = newestDocument(documents); newest && appState_)
        look.status = planDocumentStatus(*newest, viewModel_->taskId(), *appState_, Clock::system().now());
    // The id is captured by value: the action comes from a sorted copy that is gone once the list
    // is built, while the row lives on.
    auto* row = new PlanStepRow(look, [this, id = action.id](bool open) { setStep(id, open); }, parent);
    // The name works as a key: scrollToTarget and restorePlace find the row by it, so the prefix
    // has to stay the same in both places.
    row->setObjectName(QStringLiteral("plan-step-") + action.id);
    return row;
}

PlanStepView* TaskPlanView::openStepView(const TaskPlanAction& action, std::vector<WorkAsset> documents)
{
    PlanStepView* view = stepView(action.id);
    // A view that is still there is used again with its model, so what was done in it is kept. The
    // inputs below, the prompt and the callbacks among them, are given only when a view is made.
    if (!view) {
        PlanStepModel::Inputs inputs;
        inputs.taskId = viewModel_->taskId();
        inputs.action = action;
        inputs.prompt = viewModel_->effectivePrompt(action.id);
        inputs.existingAssetId = viewModel_->assetId(action.id);
        inputs.onOpenDraft = [this](const QString& assetId) {
            // Looked at when the draft is opened, so a handler set after the view was made still
            // counts.
            if (onOpenDraft_)
                onOpenDraft_(assetId);
        };
        inputs.showsTypePicker = true;
        inputs.codebase = codebase_;
        inputs.onTypeChanged = [this, id = action.id](TaskActionType type) {
            typeOverrides_[id] = type;
            // Queued, because the change is reported from within the step, and a rebuild at this
            // point would move its view while the handler is still running.
            QMetaObject::invokeMethod(this, &TaskPlanView::showState, Qt::QueuedConnection);
        };
        std::optional<PlanStepModel::Dependencies> deps;
        if (apiClient_)
            deps = PlanStepModel::Dependencies{apiClient_, shapeSyncManager_};
        // The step's own list is made even while it is empty, so the documents it writes show in it.
        MacPlanDocumentList* pane = nullptr;
        if (appState_) {
            pane = new MacPlanDocumentList(*appState_, viewModel_->taskId(), std::move(documents), linkedWork(action.id),
                                           *menuState_, [this] { return workActions(); }, Clock::system(), this);
            stepDocumentsPanes_[action.id] = pane;
        }
        // The view takes over the list. Without an app state the pointer is null, and the step
        // shows no documents.
        view = new PlanStepView(std::move(inputs), nullptr, deps, pane, this);
        view->setObjectName(QStringLiteral("plan-step-view-") + action.id);
        stepViews_[action.id] = view;
    } else if (const auto assetId = viewModel_->assetId(action.id); assetId != view->model().inputs().existingAssetId) {
        // Set only when it differs, so a rebuild for another reason leaves the step alone.
        view->setExistingAssetId(assetId);
    }
    // Set at each rebuild, since the number of open steps changes: a single one answers
    // Ctrl+Return for the window, two or more only for the step with the focus.
    view->setShortcutScopedToStep(openSteps_.size() > 1);
    view->show();
    return view;
}

} // namespace keldra
