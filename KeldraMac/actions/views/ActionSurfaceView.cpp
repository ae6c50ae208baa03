/*
 * Turns the state of one action's model into a single visible face, chosen by currentFace and put
 * on screen by refresh. Model signals lead to refresh, which updates the present face in place
 * where it can and otherwise discards it and builds the next; it then lets refreshPanel decide
 * whether the email panel lies on top. Work that must finish whatever becomes of the widget goes
 * through startOnModel, while the first load and backend-chosen guidance are bound to a widget.
 * The constructor registers the surface for gate returns and the destructor must unregister it
 * with the same ids.
 */
#include "actions/views/ActionSurfaceView.h"

#include "actions/views/ActionGateView.h"
#include "actions/views/ActionGuidanceView.h"
#include "actions/views/ActionOutcomeView.h"
#include "actions/views/ActionPreviewView.h"
#include "actions/views/EmailIntentPanel.h"
#include "core/Detached.h"
#include "providers/ActionGateReturns.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


namespace keldra {

namespace {

const QString surfaceTag = QStringLiteral("ActionSurfaceView");
constexpr int surfaceMaxWidth = 640;
constexpr int surfacePadding = 16;
// The spring the email panel comes and goes on: settled well within its run.
struct PanelSpring {
    static constexpr int milliseconds = 600;
    static constexpr double response = 0.3;
    // Below 1, a spring passes its target slightly before it settles.
    static constexpr double dampingFraction = 0.85;
};

QEasingCurve panelSpring()
{
    return Easing::springCurve<PanelSpring>();
}

QVBoxLayout* faceStack(QWidget* face, int spacing)
{
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Keeps the lines together at the top when the face is given more height than they need.
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

QLabel* secondaryLine(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* line = PaletteWidgets::text(objectName, Fonts::system(14), &Palette::secondaryLabel, parent);
    line->setText(text);
    line->setWordWrap(true);
    return line;
}

// Started on its own, not tied to the surface: it runs to its end even when the surface goes.
void startOnModel(const QPointer<ActionSurfaceViewModel>& model,
                  std::function<QCoro::Task<void>(ActionSurfaceViewModel&)> step)
{
    // The step is moved into the task because the task can outlive this call.
    detach(
        [model, step = std::move(step)]() -> QCoro::Task<void> {
            // The step takes a reference, so the model is checked when the task runs, not when it
            // is started.
            if (!model)
                co_return;
            auto running = step(*model);
            co_await std::move(running);
        },
        surfaceTag);
}

} // namespace

// The ids are copied so that the destructor can close the registration opened here without asking
// the model. lastStatus_ starts as the status the model already has: a model that arrives as
// legacy or as a plan does not call onLegacy_ or onPlan_, only a later change does.
ActionSurfaceView::ActionSurfaceView(ActionSurfaceViewModel& viewModel, std::function<void(const QUrl&)> onOpenLink,
                                     std::function<void()> onPlan, std::function<void()> onLegacy,
                                     std::function<void()> onDone, std::function<void(const QString&)> onOpenDraft,
                                     bool embedded, EmailDraftingStep draftingStep, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , model_(&viewModel)
    , taskId_(viewModel.taskId())
    , actionId_(viewModel.actionId())
    , onOpenLink_(std::move(onOpenLink))
    , onPlan_(std::move(onPlan))
    , onLegacy_(std::move(onLegacy))
    , onDone_(std::move(onDone))
    , onOpenDraft_(std::move(onOpenDraft))
    , embedded_(embedded)
    , draftingStep_(std::move(draftingStep))
    , lastStatus_(viewModel.status())
{
    setObjectName(QStringLiteral("action-surface"));
    setAccessibleName(viewModel_.title());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* column = this;
    if (embedded_) {
        contentLayout_ = new QVBoxLayout;
        outer->addLayout(contentLayout_);
    } else {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("action-surface-scroll"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Viewport and page both stay unfilled, so the background drawn in paintEvent shows
        // through them.
        scroll_->viewport()->setAutoFillBackground(false);
        auto* page = new QWidget;
        auto* centring = new QHBoxLayout(page);
        centring->setContentsMargins(0, 0, 0, 0);
        column = new QWidget(page);
        // On a page 1000 wide the column stops at 640 and the two stretches share the other 360,
        // 180 on each side; the padding leaves 608 for the face. On a page narrower than 640 the
        // column takes the full width.
        column->setMaximumWidth(surfaceMaxWidth);
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        centring->addStretch(0);
        centring->addWidget(column, 1);
        centring->addStretch(0);
        contentLayout_ = new QVBoxLayout(column);
        contentLayout_->setContentsMargins(surfacePadding, surfacePadding, surfacePadding, surfacePadding);
        scroll_->setWidget(page);
        page->setAutoFillBackground(false); // after setWidget, which turns it on
        outer->addWidget(scroll_);
    }
    contentLayout_->setSpacing(0);
    // This stretch has to stay last: refresh inserts each face at index 0, ahead of it, so a short
    // face keeps to the top.
    contentLayout_->addStretch(1);

    auto* model = &viewModel_;
    // These four need only the face and the panel brought up to date. A status change may also
    // concern the host, so it has a slot of its own.
    for (auto change : {&ActionSurfaceViewModel::viewChanged, &ActionSurfaceViewModel::resultChanged,
                        &ActionSurfaceViewModel::errorMessageChanged, &ActionSurfaceViewModel::emailIntentDoneChanged})
        connect(model, change, this, &ActionSurfaceView::refresh);
    connect(model, &ActionSurfaceViewModel::statusChanged, this, &ActionSurfaceView::statusDidChange);
    connect(model, &ActionSurfaceViewModel::openedDraftAssetIdChanged, this, [this] {
        // Refreshed first, so the panel is already leaving and the draft line has changed when the
        // host is told. An id that was cleared causes the refresh alone.
        refresh();
        const std::optional<QString> id = viewModel_.openedDraftAssetId();
        if (id && onOpenDraft_)
            onOpenDraft_(*id);
    });
    // Every surface on screen hears every return; the model keeps only its own.
    ActionGateReturns::shared().surfaceOpened(taskId_, actionId_);
    connect(&ActionGateReturns::shared(), &ActionGateReturns::actionGateReturned, this,
            [model = model_](const ActionGateReturn& gateReturn) {
                // The gate return is captured by value, because the signal's argument may be gone
                // by the time the task uses it.
                startOnModel(model, [gateReturn](ActionSurfaceViewModel& m) { return m.receiveGateReturn(gateReturn); });
            });

    refresh();

    // The first load belongs to the surface: it ends with it. A model that is past idle was
    // loaded by someone else and is shown as it is.
    if (viewModel_.status() == ActionSurfaceViewModel::Status::idle) {
        detach(
            this,
            [model = model_](Bound bound) -> QCoro::Task<void> {
                // Asked again inside the task: someone else may have started a load in the
                // meantime, and a second one would repeat it.
                if (!model || model->status() != ActionSurfaceViewModel::Status::idle)
                    co_return;
                co_await bound(model->load());
            },
            surfaceTag);
    }
}

// The task that leaves the model is given model_ and captures nothing of the surface, whose
// members are destroyed as soon as this body ends.
ActionSurfaceView::~ActionSurfaceView()
{
    ActionGateReturns::shared().surfaceClosed(taskId_, actionId_);
    // Saves what is pending and drops the replies still out, after the surface is gone.
    startOnModel(model_, [](ActionSurfaceViewModel& m) { return m.leave(); });
}

// The order of the checks is the order of priority. The status decides first; the checks below the
// switch serve ready, executing, and an error that comes while a view is loaded. A ready model
// whose presentation holds both a gate and a preview shows the gate, and once the user has asked
// for guidance, that wins over both.
ActionSurfaceView::Face ActionSurfaceView::currentFace() const
{
    using Status = ActionSurfaceViewModel::Status;
    const auto& view = viewModel_.view();
    switch (viewModel_.status()) {
    case Status::idle:
    case Status::loading:
        return Face::loading;
    case Status::done:
        // Done without an outcome shows nothing, instead of leaving an earlier face on screen.
        return viewModel_.result() && viewModel_.result()->outcome ? Face::outcome : Face::none;
    case Status::legacy:
        return Face::legacy;
    case Status::error:
        // An error with a view already loaded leaves that view up; the error face is for when
        // there is nothing else to show.
        if (!view)
            return Face::error;
        break;
    case Status::ready:
    case Status::executing:
        break;
    }
    if (!view)
        return Face::none;
    // A brief has no face of its own here: loading stays up, and statusDidChange calls onPlan_
    // when the status turns ready.
    if (viewModel_.isBrief())
        return Face::loading;
    if (showGuidance_)
        return Face::guidance;
    if (view->presentation && view->presentation->gate)
        return Face::gate;
    if (viewModel_.isEmailDraftSurface())
        return Face::emailDraft;
    if (view->presentation && view->presentation->preview)
        return Face::preview;
    // Reached only when there is neither a gate nor a preview to show, so either of those goes
    // before the guidance kind.
    if (view->surface == ActionSurfaceKind::guidance)
        return Face::guidance;
    return Face::none;
}

// Works in two stages. If the face is the same, its texts or preview are updated in place, and a
// gate or outcome is compared with what it was built from. If the face differs, or that comparison
// fails, the old widget is discarded and a new one built.
void ActionSurfaceView::refresh()
{
    const Face face = currentFace();
    // content_ turns null if its widget is destroyed elsewhere, and then the same face is built
    // again. Face::none has no widget, so null is its normal state.
    if (face == face_ && (content_ || face == Face::none)) {
        bool rebuild = false;
        switch (face) {
        case Face::preview: {
            // The preview keeps its fields and focus; it only takes the backend's next version.
            const ActionPreviewModel& next = *viewModel_.view()->presentation->preview;
            // An equal preview is left alone, so refreshes caused by other signals do not rewrite
            // its labels and fields.
            if (!(preview_->preview() == next))
                preview_->setPreview(next);
            break;
        }
        case Face::gate:
            // The gate view gets its presentation at construction, as the outcome view gets its
            // outcome, so changed data calls for a new widget.
            rebuild = shownGate_ != viewModel_.view()->presentation->gate;
            break;
        case Face::outcome:
            rebuild = shownOutcome_ != viewModel_.result()->outcome;
            break;
        case Face::error:
            errorLine_->setText(viewModel_.errorMessage().value_or(QStringLiteral("Something went wrong.")));
            break;
        case Face::emailDraft:
            draftLine_->setText(viewModel_.openedDraftAssetId() ? QStringLiteral("Opening the draft…")
                                                                : QStringLiteral("Tell Keldra what the email should say."));
            break;
        // None, loading and legacy have nothing to update, and the guidance view was handed the
        // model itself.
        default:
            break;
        }
        if (!rebuild) {
            refreshPanel();
            return;
        }
    }

    if (content_) {
        // Later: the old face may be the one whose control started this change.
        discardWidget(content_);
    }
    // These pointers lead into the face just discarded. They are cleared before build, which sets
    // again only those the new face has.
    errorLine_ = nullptr;
    draftLine_ = nullptr;
    preview_ = nullptr;
    shownGate_.reset();
    shownOutcome_.reset();
    face_ = face;
    content_ = build(face);
    // Null belongs to Face::none and leaves just the stretch in the layout.
    if (content_)
        contentLayout_->insertWidget(0, content_);
    refreshPanel();
}

// Dereferences the result, presentation, gate and preview without checking them, relying on
// currentFace having just found them present. Call it only with the face that fits the model at
// this moment.
QWidget* ActionSurfaceView::build(Face face)
{
    switch (face) {
    case Face::none:
        return nullptr;
    case Face::loading:
        return buildLoading();
    case Face::outcome: {
        shownOutcome_ = viewModel_.result()->outcome;
        // The last callback is what gives this view its "Create another"; here that means
        // dismissing the model's result, whose signal then picks the next face.
        return new ActionOutcomeView(
            *shownOutcome_, onOpenLink_, onDone_,
            [model = model_] {
                if (model)
                    model->dismissResult();
            },
            this);
    }
    case Face::legacy:
        return buildLegacy();
    case Face::error:
        return buildError();
    case Face::guidance:
        // When the user asked for guidance at the gate, showGuidance_ is true and the gate's
        // callback starts the fetch itself, so the face must not start another.
        return buildGuidance(!showGuidance_);
    case Face::gate: {
        shownGate_ = viewModel_.view()->presentation->gate;
        return new ActionGateView(
            viewModel_, *shownGate_,
            [this] {
                // Set before refresh, because currentFace reads it to place guidance above the
                // gate. Without it the gate would stay on screen.
                showGuidance_ = true;
                refresh();
                // Asked for by the user: fetched again even when it was loaded before.
                startOnModel(model_, [](ActionSurfaceViewModel& m) { return m.loadGuidance(); });
            },
            this);
    }
    case Face::emailDraft:
        return buildEmailDraft();
    case Face::preview:
        // The same widget as content_, kept under its own type so that refresh can pass it later
        // previews without a cast.
        preview_ = new ActionPreviewView(viewModel_, *viewModel_.view()->presentation->preview, this);
        return preview_;
    }
    return nullptr;
}

QLabel* ActionSurfaceView::titleLabel(QWidget* parent) const
{
    QLabel* title =
        PaletteWidgets::text(QStringLiteral("action-title"), Fonts::system(15, QFont::DemiBold), &Palette::label, parent);
    title->setText(viewModel_.title());
    title->setWordWrap(true);
    return title;
}

QWidget* ActionSurfaceView::buildLoading()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("action-loading"));
    auto* layout = faceStack(face, 8);
    QLabel* title = titleLabel(face);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QWidget* spinner = PaletteWidgets::spinner(&Palette::secondaryLabel, 14, face);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    const QString waiting = QStringLiteral("Getting this ready…");
    QLabel* line = secondaryLine(QStringLiteral("action-loading-text"), waiting, face);
    row->addWidget(line, 0, Qt::AlignVCenter);
    row->addStretch(1);
    layout->addLayout(row);
    // Read out as one element: its parts are not read again on their own.
    face->setAccessibleName(viewModel_.title() + QStringLiteral(", ") + waiting);
    for (QWidget* part : {static_cast<QWidget*>(title), spinner, static_cast<QWidget*>(line)})
        accessibility::setHidden(part, true);
    return face;
}

QWidget* ActionSurfaceView::buildError()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("action-error-face"));
    auto* layout = faceStack(face, 12);
    // Kept in a member so that a new error message changes this line only and leaves the retry
    // button in place.
    errorLine_ = PaletteWidgets::text(QStringLiteral("action-error"), Fonts::system(14), &Palette::red, face);
    errorLine_->setWordWrap(true);
    errorLine_->setText(viewModel_.errorMessage().value_or(QStringLiteral("Something went wrong.")));
    layout->addWidget(errorLine_);
    auto* retry = new QPushButton(QStringLiteral("Try again"), face);
    retry->setObjectName(QStringLiteral("action-retry"));
    connect(retry, &QPushButton::clicked, this, [model = model_] {
        // Runs on the model alone, so the load goes on when the loading face replaces this button.
        startOnModel(model, [](ActionSurfaceViewModel& m) { return m.load(); });
    });
    layout->addWidget(retry, 0, Qt::AlignLeft);
    return face;
}

QWidget* ActionSurfaceView::buildLegacy()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("action-legacy-face"));
    auto* layout = faceStack(face, 12);
    layout->addWidget(titleLabel(face));
    layout->addWidget(
        secondaryLine(QStringLiteral("action-legacy"), QStringLiteral("Keldra can't prepare this here yet."), face));
    auto* close = new QPushButton(QStringLiteral("Close"), face);
    close->setObjectName(QStringLiteral("action-close"));
    close->setFont(Fonts::system(15, QFont::Medium));
    connect(close, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a host that gave no callback is simply not
        // told.
        if (onDone_)
            onDone_();
    });
    layout->addWidget(close, 0, Qt::AlignLeft);
    return face;
}

QWidget* ActionSurfaceView::buildEmailDraft()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("action-email-draft-face"));
    auto* layout = faceStack(face, 8);
    QLabel* title = titleLabel(face);
    title->setObjectName(QStringLiteral("action-email-draft-title"));
    layout->addWidget(title);
    // A draft may already be open when this face is built, so the choice refresh makes is made
    // here too. The two pairs of texts have to stay the same.
    draftLine_ = secondaryLine(QStringLiteral("action-email-draft"),
                               viewModel_.openedDraftAssetId() ? QStringLiteral("Opening the draft…")
                                                               : QStringLiteral("Tell Keldra what the email should say."),
                               face);
    layout->addWidget(draftLine_);
    return face;
}

QWidget* ActionSurfaceView::buildGuidance(bool loadWhenIdle)
{
    auto* guidance = new ActionGuidanceView(viewModel_, this);
    // Guidance the backend chose: fetched once, with the face, unless it is already here.
    if (loadWhenIdle && viewModel_.guidance().status == ActionSurfaceViewModel::GuidanceState::Status::idle) {
        // Bound to the guidance widget and not to the surface, so this load ends with the face
        // that wanted it.
        detach(
            guidance,
            [model = model_](Bound bound) -> QCoro::Task<void> {
                if (!model || model->guidance().status != ActionSurfaceViewModel::GuidanceState::Status::idle)
                    co_return;
                co_await bound(model->loadGuidance());
            },
            surfaceTag);
    }
    return guidance;
}

// panel_ stands for a panel that is up or coming in. One that is fading out no longer counts, so
// if the panel is wanted again during the fade, a fresh one is made.
void ActionSurfaceView::refreshPanel()
{
    const bool wanted =
        viewModel_.isEmailDraftSurface() && !viewModel_.emailIntentDone() && !viewModel_.openedDraftAssetId();
    if (wanted && !panel_) {
        panel_ = new EmailIntentPanel(
            viewModel_, draftingStep_,
            [this] {
                // Copied before the model is told: the change signal makes this panel leave, and
                // other listeners may close the surface, after which onDone_ could no longer be
                // read.
                const auto onDone = onDone_;
                viewModel_.setEmailIntentDone(true);
                if (onDone)
                    onDone();
            },
            this);
        placePanel();
        // Made fully transparent before it is shown, so it does not flash at full strength before
        // the fade to 1 begins.
        fade::to(panel_, 0, 0);
        panel_->show();
        panel_->raise();
        fade::to(panel_, 1, PanelSpring::milliseconds, {}, panelSpring());
    } else if (!wanted && panel_) {
        // Its own control may have started this: it goes once faded, taking no input meanwhile.
        QPointer<EmailIntentPanel> leaving = panel_;
        // Cleared at once and not after the fade, so emailIntentPanel already reports the panel as
        // away.
        panel_ = nullptr;
        // Clicks pass through to the face beneath during the fade, and disabling the panel keeps
        // the keyboard out of it.
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaving->setEnabled(false);
        fade::to(leaving, 0, PanelSpring::milliseconds, [leaving] {
            if (leaving)
                leaving->deleteLater();
        }, panelSpring());
    }
}

// The panel is in no layout, so its geometry is set by hand, when it is made and on each resize. A
// panel that is fading out keeps the size it had.
void ActionSurfaceView::placePanel()
{
    if (!panel_)
        return;
    panel_->setGeometry(rect());
}

EmailIntentPanel* ActionSurfaceView::emailIntentPanel() const
{
    return panel_;
}

void ActionSurfaceView::statusDidChange()
{
    using Status = ActionSurfaceViewModel::Status;
    const Status status = viewModel_.status();
    // The face is refreshed on every signal, but the host hears only of a real change: ready
    // followed by ready calls onPlan_ once at most. The new status is stored before refresh and
    // the callbacks, so a change they cause is compared with this one.
    const bool changed = status != lastStatus_;
    lastStatus_ = status;
    refresh();
    if (!changed)
        return;
    // The host may close the surface from these; nothing of it is touched after them.
    if (status == Status::legacy) {
        if (onLegacy_)
            onLegacy_();
    } else if (status == Status::ready && (viewModel_.stage() == ActionStage::plan || viewModel_.isBrief())) {
        if (onPlan_)
            onPlan_();
    }
}

// Embedded, nothing is filled and the host's background shows. The colour is read at each paint,
// so none is stored that could go out of date.
void ActionSurfaceView::paintEvent(QPaintEvent* event)
{
    if (!embedded_) {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::pageBackground());
    }
    QWidget::paintEvent(event);
}

void ActionSurfaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

} // namespace keldra
