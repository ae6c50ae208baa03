/*
 * Shows one plan step and redraws it from its PlanStepModel. Each change of the model runs
 * refresh(), whose parts compare a key of what they show with what they should show and rebuild
 * only when the two differ, so an open editor or a running control survives unrelated changes. The
 * main slot holds one of three faces, chosen by the model's phase, and the host's documents widget
 * is carried from face to face. Given a surface model, the view is compact: it leaves out the
 * instruction, type, requirements, codebase and sources, and takes its shortcut scope from the
 * step around it.
 */
#include "tasks/views/PlanStepView.h"

#include "actions/views/ActionSurfaceView.h"
#include "actions/views/EmailIntentPanel.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"
#include "documents/DraftRun.h"
#include "tasks/TaskActionTypeStyle.h"
#include "tasks/views/ActionStepSurface.h"
#include "tasks/views/DrawsOnList.h"
#include "ui/Appearance.h"
#include "ui/ChoiceList.h"
#include "ui/ExternalLinks.h"
#include "ui/FieldRow.h"
#include "ui/Fonts.h"
#include "ui/MenuPicker.h"
#include "ui/InlineEditableText.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "ui/PlanGroup.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Slots stay in their column while their content comes and goes, so a rebuilt section keeps its
// place in the order.
QWidget* emptySlot(QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return slot;
}

// The slot's content is replaced at once; the old one may still be running one of its handlers.
void fill(QWidget* slot, QWidget* content)
{
    // New content is often made with the slot as its parent already, so it turns up among these
    // children and has to be skipped. Only direct children count; deeper ones go with their
    // parent.
    for (QWidget* old : slot->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (old == content)
            continue;
        slot->layout()->removeWidget(old);
        discardWidget(old);
    }
    if (content) {
        slot->layout()->addWidget(content);
        content->show();
    }
    // Null content hides the slot, so an absent section leaves no gap in the column.
    slot->setVisible(content != nullptr);
}

QLabel* line(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The text is shown as it stands, even if it contains something that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAccessibleName(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A control at its ideal size at the leading edge of a row's value column.
QWidget* leading(QWidget* control, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control);
    row->addStretch();
    return holder;
}

// {"Budget", "Dates"} becomes "• Budget" and "• Dates" on two lines; no lines give an empty
// string.
QString bulleted(const std::vector<QString>& lines)
{
    QStringList shown;
    for (const QString& text : lines)
        shown << QStringLiteral("\u2022 ") + text;
    return shown.join(QLatin1Char('\n'));
}

} // namespace

PlanStepView::PlanStepView(PlanStepModel::Inputs inputs, ActionSurfaceViewModel* mini,
                           std::optional<PlanStepModel::Dependencies> deps, QWidget* documents, QWidget* parent)
    : QWidget(parent)
    , compact_(mini != nullptr)
    , documents_(documents)
{
    setObjectName(QStringLiteral("plan-step"));
    // A click anywhere in the step makes it the focused one, so its Ctrl+Return is the one taken.
    setFocusPolicy(Qt::ClickFocus);
    if (mini) {
        miniSurface_ = std::make_unique<ActionStepSurface>(*mini);
        // The model gets a bare pointer while the view owns the adapter, so the adapter has to be
        // made first and outlive the model.
        inputs.mini = miniSurface_.get();
    }
    model_ = std::make_unique<PlanStepModel>(std::move(inputs), deps);
    // Without dependencies the model gets no factory for surfaces. The lambda keeps its own copy,
    // as the parameter ends with the constructor.
    if (deps) {
        model_->setSurfaceFactory([deps](const QString& taskId, const QString& actionId, const QString& title) {
            return ActionStepSurface::forPlanStep(deps->apiClient, deps->shapeSyncManager, taskId, actionId, title);
        });
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    if (compact_) {
        column = new QVBoxLayout;
        column->setSpacing(12);
        outer->addLayout(column);
    } else {
        auto* card = new PlanGroup(this);
        outer->addWidget(card);
        column = card->column();
    }
    // The rows are parented to the widget whose layout holds the column, which is this view itself
    // in the compact form.
    QWidget* holder = column->parentWidget() ? column->parentWidget() : this;
    instructionSlot_ = emptySlot(holder);
    typeRow_ = new FieldRow(tr("Type"), typeMenu(holder), holder);
    mainSlot_ = emptySlot(holder);
    column->addWidget(instructionSlot_);
    column->addWidget(typeRow_);
    column->addWidget(mainSlot_);
    column->addStretch();
    if (documents_)
        documents_->hide();
    connect(model_.get(), &PlanStepModel::changed, this, &PlanStepView::refresh);
    // Colours and symbols are fixed when the widgets are made, so a new appearance needs new
    // widgets. Forgetting the phase rebuilds the whole face, and writeForm() then resets the keys
    // of its sections.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        instructionKey_.clear();
        shownPhase_.reset();
        refresh();
    });
    // The slots and the type button must exist by now. The first drawing shows the model's state
    // before loading has brought anything.
    refresh();
    // The loading is tied to the model and captures only it, not the view.
    PlanStepModel* model = model_.get();
    detach(model, [model](Bound bound) { return bound(model->load()); }, QStringLiteral("PlanStepView"));
}

EmailDraftingStep PlanStepView::emailDraftingStep(std::optional<PlanStepModel::Dependencies> deps)
{
    return [deps = std::move(deps)](ActionSurfaceViewModel& surface, QWidget* parent) -> QWidget* {
        PlanStepModel::Inputs inputs;
        inputs.taskId = surface.taskId();
        inputs.action = EmailIntentPanel::planAction(surface);
        return new PlanStepView(std::move(inputs), &surface, deps, nullptr, parent);
    };
}

PlanStepView::~PlanStepView()
{
    // The documents may sit in a slot that goes with the card; the model goes before its surface.
    model_.reset();
}

void PlanStepView::setExistingAssetId(std::optional<QString> assetId)
{
    model_->setExistingAssetId(std::move(assetId));
}

void PlanStepView::setShortcutScopedToStep(bool scoped)
{
    // The compact step of an e-mail panel shown inside this step follows it.
    if (!compact_) {
        // Passed on before the check for an unchanged value below, so that an inner step made
        // since the last call gets it too.
        for (PlanStepView* inner : findChildren<PlanStepView*>()) {
            if (inner->compact_)
                inner->setShortcutScopedToStep(scoped);
        }
    }
    if (scopedShortcut_ == scoped)
        return;
    scopedShortcut_ = scoped;
    // The scope is not part of the buttons' key, but the primary button is built with it; without
    // the clearing, the old button would stay.
    buttonsKey_.clear();
    refresh();
}

// A compact step takes the scope of the plan step it is shown in, if any.
void PlanStepView::adoptEnclosingScope()
{
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        // The nearest full step decides; compact ones on the way up are passed over.
        if (auto* step = qobject_cast<PlanStepView*>(above); step && !step->compact_) {
            setShortcutScopedToStep(step->isShortcutScopedToStep());
            return;
        }
    }
}

PlanPrimaryButton* PlanStepView::primaryButton() const
{
    return buttonsSlot_ ? buttonsSlot_->findChild<PlanPrimaryButton*>() : nullptr;
}

// The step's own write button, else, while it shows its surface, that of the compact step in it.
PlanPrimaryButton* PlanStepView::pressablePrimary() const
{
    // Visibility matters as well as being enabled: a button in a hidden slot must not be pressed
    // by keys.
    const auto pressable = [](PlanPrimaryButton* button) { return button && button->isEnabled() && button->isVisible(); };
    if (PlanPrimaryButton* own = primaryButton(); pressable(own))
        return own;
    for (const PlanStepView* inner : findChildren<PlanStepView*>()) {
        if (PlanPrimaryButton* button = inner->compact_ ? inner->primaryButton() : nullptr; pressable(button))
            return button;
    }
    return nullptr;
}

namespace {

// The cast is unchecked, so callers must pass a key event; event() therefore tests the type first.
// Only the Control bit is tested, so Ctrl+Shift+Return counts too.
bool isWriteKeys(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier;
}

} // namespace

// A scoped step claims Ctrl+Return before any window shortcut, when it reaches the step from the
// focused control; an editor that takes the keys itself keeps them.
bool PlanStepView::event(QEvent* event)
{
    // Done on showing, when the step has its place among its parents, which need not be so in the
    // constructor.
    if (compact_ && event->type() == QEvent::Show)
        adoptEnclosingScope();
    if (scopedShortcut_ && event->type() == QEvent::ShortcutOverride && isWriteKeys(event)) {
        // Once this is accepted, Qt delivers the keys as an ordinary key press instead of a
        // shortcut, and keyPressEvent() presses the button.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PlanStepView::keyPressEvent(QKeyEvent* event)
{
    if (PlanPrimaryButton* primary = scopedShortcut_ && isWriteKeys(event) ? pressablePrimary() : nullptr) {
        primary->pressByKeys();
        return;
    }
    // Also reached by Ctrl+Return when no button can be pressed. QWidget ignores the key, so it
    // rises to the parent, from a compact step to the step around it.
    QWidget::keyPressEvent(event);
}

void PlanStepView::refresh()
{
    refreshInstruction();
    refreshTypeRow();
    refreshMainSlot();
}

void PlanStepView::refreshInstruction()
{
    if (compact_) {
        instructionSlot_->hide();
        return;
    }
    const PlanStepModel& model = *model_;
    const QString shown = model.displayedInstruction();
    // The problem is part of the key, so a failed save that appears or clears rebuilds the field
    // even under the same text. The separator also keeps the key from ever being empty, so a
    // cleared key never matches.
    const QString key = shown + QChar(0) + model.stepSaveError().value_or(QString());
    auto* current = instructionSlot_->findChild<InlineEditableText*>();
    // An open editor is not replaced under the user's hands. The new key is not stored in that
    // case, so the first refresh after editing picks up the missed change.
    if (key == instructionKey_ || (current && current->isEditing()))
        return;
    instructionKey_ = key;
    InlineEditableText::Options options;
    options.problem = model.stepSaveError();
    options.onRetry = [this] { model_->retrySave(); };
    auto* field = new InlineEditableText(shown, tr("Say what this action makes"),
                                         Fonts::named(QStringLiteral("Charter-Roman"), 15),
                                         [this](const QString& text) { model_->commitInstruction(text); }, options);
    field->setObjectName(QStringLiteral("step-instruction"));
    fill(instructionSlot_, field);
}

QWidget* PlanStepView::typeMenu(QWidget* parent)
{
    typeButton_ = new MenuPicker;
    typeButton_->setObjectName(QStringLiteral("step-type"));
    typeButton_->setFont(Fonts::system(13));
    auto* menu = new QMenu(typeButton_);
    for (TaskActionType type : nonEmailActionTypes()) {
        QAction* item = menu->addAction(task_action_type::displayName(type));
        // refreshTypeRow() reads this number back to find which entry to mark.
        item->setData(static_cast<int>(type));
        connect(item, &QAction::triggered, this, [this, type] { model_->chooseType(type); });
    }
    typeButton_->setMenu(menu);
    return leading(typeButton_, parent);
}

void PlanStepView::refreshTypeRow()
{
    const PlanStepModel& model = *model_;
    const TaskActionType type = model.effectiveAction().type;
    // An e-mail step gets no type row, since the menu is filled from the types other than e-mail.
    const bool shows = !compact_ && model.effectivePhase() == PlanStepModel::Phase::writes
                       && model.inputs().showsTypePicker && type != TaskActionType::email;
    typeRow_->setVisible(shows);
    if (!shows)
        return;
    typeButton_->setChoice(typeRow_->labelView()->text(), task_action_type::displayName(type));
    typeButton_->setChoiceSymbol(task_action_type::systemImage(type), task_action_type::tint(type));
    QPalette palette = typeButton_->palette();
    palette.setColor(QPalette::ButtonText, Palette::label());
    typeButton_->setPalette(palette);
    // The type cannot be changed from here while the action is running.
    typeButton_->setEnabled(!model.isExecutingAction());
    // The effective type is marked by a checkmark in place of its own symbol.
    for (QAction* item : typeButton_->menu()->actions()) {
        const auto listed = static_cast<TaskActionType>(item->data().toInt());
        const QString symbol = listed == type ? QStringLiteral("checkmark") : task_action_type::systemImage(listed);
        item->setIcon(Symbols::icon(symbol, 13, Palette::label()));
    }
}

QWidget* PlanStepView::loadingLine(QWidget* parent) const
{
    auto* loading = new QWidget(parent);
    loading->setObjectName(QStringLiteral("step-loading"));
    auto* row = new QHBoxLayout(loading);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    row->addWidget(new ProgressSpinner(Palette::secondaryLabel(), loading, 13));
    row->addWidget(line(tr("Getting this ready…"), Fonts::system(13, QFont::Medium), Palette::mutedInk(), loading));
    row->addStretch();
    return loading;
}

void PlanStepView::refreshMainSlot()
{
    const PlanStepModel::Phase phase = model_->effectivePhase();
    // Empty on the first call and after a change of appearance, so it then differs from every
    // phase and a face is made.
    if (shownPhase_ != phase) {
        shownPhase_ = phase;
        // The choice list belongs to the old form, which fill() is about to discard.
        stances_ = nullptr;
        // The documents list moves to the new face, the focus with it.
        const QPointer<QWidget> focused = documents_ ? setWidgetAside(*documents_, *this) : nullptr;
        // The divider is made once and reused, so it too must leave the old face before that is
        // discarded.
        if (documentsDivider_)
            setWidgetAside(*documentsDivider_, *this);
        switch (phase) {
        case PlanStepModel::Phase::deciding:
            fill(mainSlot_, loadingLine(mainSlot_));
            break;
        case PlanStepModel::Phase::writes:
            fill(mainSlot_, writeForm());
            break;
        case PlanStepModel::Phase::surface:
            fill(mainSlot_, surfaceView());
            break;
        }
        // Comes after the new face is filled, because the list can take the focus back only where
        // it has been placed again. The loading face does not take the list in.
        restoreFocus(focused);
    }
    // Runs after the switch, so a form made just now, still blank, gets its content in the same
    // pass. In other phases the form's widgets are not there to be filled.
    if (phase == PlanStepModel::Phase::writes)
        refreshWriteForm();
}

QWidget* PlanStepView::surfaceView()
{
    auto* view = new QWidget(mainSlot_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* surface = dynamic_cast<ActionStepSurface*>(model_->surface());
    // A compact step already sits inside a surface, so it shows the loading line rather than a
    // second surface, and the nesting ends there. The line also stands in when the model has no
    // surface of this kind.
    if (compact_ || !surface) {
        column->addWidget(loadingLine(view));
    } else {
        column->addWidget(new ActionSurfaceView(
            surface->model(), [](const QUrl& address) { ExternalLinks::open(address); }, [] {}, [] {}, [] {},
            [this](const QString& assetId) { model_->openDraft(assetId); }, true,
            emailDraftingStep(model_->dependencies()), view));
    }
    addDocuments(column);
    return view;
}

// The host's documents under a divider; the divider shows while they do.
void PlanStepView::addDocuments(QVBoxLayout* column)
{
    if (!documents_)
        return;
    // Only the first face makes the divider and starts watching the documents; later faces reuse
    // both.
    if (!documentsDivider_) {
        documentsDivider_ = new QFrame(this);
        documentsDivider_->setObjectName(QStringLiteral("step-documents-divider"));
        documentsDivider_->setFixedHeight(1);
        documents_->installEventFilter(this);
    }
    // The colour is written into the style as text, so it is set again for each face, including
    // the one made after a change of appearance.
    documentsDivider_->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; }").arg(Palette::separator().name(QColor::HexArgb)));
    column->addWidget(documentsDivider_);
    column->addWidget(documents_);
    documents_->show();
    followDocuments();
}

void PlanStepView::followDocuments()
{
    // isVisible() would be false while any ancestor is hidden, as in a face not yet shown. This
    // asks only whether the list would show within its own parent.
    if (documentsDivider_ && documents_)
        documentsDivider_->setVisible(documents_->parentWidget() && documents_->isVisibleTo(documents_->parentWidget()));
}

bool PlanStepView::eventFilter(QObject* watched, QEvent* event)
{
    // These two events come with the list's own showing and hiding, even while an ancestor is
    // hidden, so the divider does not fall out of step.
    if (watched == documents_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        followDocuments();
    return QWidget::eventFilter(watched, event);
}

QWidget* PlanStepView::writeForm()
{
    auto* form = new QWidget(mainSlot_);
    form->setObjectName(QStringLiteral("step-write-form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    ChoiceList::Texts texts{tr("Thinking about what this could do…"), tr("In your own words"),
                            compact_ ? tr("Say it in your own words") : tr("Say what it should do")};
    stances_ = new ChoiceList(texts, compact_, [this](const QString& option) { model_->pickStance(option); },
                              [this](const QString& words) { model_->setStanceText(words); }, form);
    column->addWidget(new FieldRow(compact_ ? tr("How to reply") : tr("Approach"), stances_, form));
    requirementsSlot_ = emptySlot(form);
    codebaseSlot_ = emptySlot(form);
    sourcesSlot_ = emptySlot(form);
    // Not simply cleared: a step without requirements has an empty text, which would match an
    // empty key, and the row with its placeholder would not be made.
    requirementsKey_ = QString(QChar(0));
    codebaseKey_.clear();
    // No value differs from an empty list, so even a step without sources reaches fill() once and
    // has its slot hidden.
    shownSources_.reset();
    column->addWidget(requirementsSlot_);
    column->addWidget(codebaseSlot_);
    column->addWidget(sourcesSlot_);
    error_ = line(QString(), Fonts::system(13), Palette::red(), form);
    error_->setObjectName(QStringLiteral("step-error"));
    stopped_ = line(tr("Stopped. What was written so far is kept as a draft."), Fonts::system(12),
                    Palette::secondaryLabel(), form);
    stopped_->setObjectName(QStringLiteral("step-stopped"));
    column->addWidget(error_);
    column->addWidget(stopped_);
    addDocuments(column);
    buttonsSlot_ = emptySlot(form);
    buttonsKey_.clear();
    column->addWidget(buttonsSlot_);
    return form;
}

void PlanStepView::refreshWriteForm()
{
    const PlanStepModel& model = *model_;
    std::vector<ChoiceOption> options;
    for (const StanceOption& stance : model.stanceOptions())
        options.push_back({stance.label, stance.label, stance.summary});
    stances_->setState(std::move(options), model.stanceLoading(), model.pickedStance(), model.stanceText());
    refreshRequirements();
    refreshCodebase();
    refreshSources();
    error_->setText(model.loadError().value_or(QString()));
    // line() took the accessible name from the empty text it was made with, so it must be set
    // along with each new message.
    error_->setAccessibleName(error_->text());
    error_->setVisible(model.loadError().has_value());
    // The note goes away while a new run is under way, even if the model still remembers the stop.
    stopped_->setVisible(model.wasStopped() && !model.isExecutingAction());
    refreshButtons();
}

void PlanStepView::refreshRequirements()
{
    if (compact_) {
        requirementsSlot_->hide();
        return;
    }
    const QString text = model_->editedRequirements();
    auto* current = requirementsSlot_->findChild<InlineEditableText*>();
    if (text == requirementsKey_ || (current && current->isEditing()))
        return;
    requirementsKey_ = text;
    const std::vector<QString> lines = model_->requirementLines();
    InlineEditableText::Options options;
    // The bullets are only in the display text; the field's own text is passed without them.
    options.displayText = bulleted(lines);
    if (!lines.empty())
        options.addLabel = tr("Add");
    auto* field = new InlineEditableText(text, tr("Add what the result must include"), Fonts::system(13),
                                         [this](const QString& committed) { model_->commitRequirements(committed); },
                                         options);
    field->setObjectName(QStringLiteral("step-requirements"));
    fill(requirementsSlot_, new FieldRow(tr("Must include"), field, requirementsSlot_));
}

// The section follows its host by itself; it is made again only for another kind of step.
void PlanStepView::refreshCodebase()
{
    const PlanStepModel& model = *model_;
    CodebaseDesignCapability* codebase = model.inputs().codebase;
    if (compact_ || !codebase || !model.investigationAllowed()) {
        // Without a key left behind, the section is made again when the same step may be
        // investigated later.
        codebaseKey_.clear();
        fill(codebaseSlot_, nullptr);
        return;
    }
    // The whole context, with its prompt, is built only when the section is made anew.
    const QString key = model.stepKey() + QChar(0) + task_action_type::toRaw(model.effectiveAction().type);
    if (key == codebaseKey_)
        return;
    codebaseKey_ = key;
    fill(codebaseSlot_, codebase->stepSection(model.codebaseContext(), codebaseSlot_));
}

void PlanStepView::refreshSources()
{
    if (compact_) {
        sourcesSlot_->hide();
        return;
    }
    std::vector<ContextPoint> points = model_->contextPoints();
    // Other points of the same count are other texts: the row follows the points themselves.
    if (shownSources_ == points)
        return;
    // Stored as a copy here, because the list itself is moved into the button below.
    shownSources_ = points;
    if (points.empty()) {
        fill(sourcesSlot_, nullptr);
        return;
    }
    fill(sourcesSlot_, new FieldRow(tr("Draws on"), leading(new DrawsOnButton(std::move(points)), sourcesSlot_), sourcesSlot_));
}

void PlanStepView::refreshButtons()
{
    // With a control among the inputs no button is made here, so Ctrl+Return finds none of this
    // step's own.
    if (model_->inputs().control) {
        buttonsSlot_->hide();
        return;
    }
    const PlanStepModel& model = *model_;
    const bool writing = model.isExecutingAction();
    // A run whose draft has no id yet shows "Writing…" without Stop; the button joins once the id
    // is known.
    const bool offersStop = writing && model.writingAssetId().has_value();
    const QString title = writing ? tr("Writing…") : model.primaryTitle();
    const QString symbol = model.resolvedAssetId() ? QStringLiteral("doc.text") : QStringLiteral("sparkles");
    // The title alone would miss Stop appearing, as it stays "Writing…". The key ends in 00 when
    // idle, 01 while writing without an id and 11 with one.
    const QString key = title + QChar(0) + symbol + QChar(0) + (offersStop ? u'1' : u'0') + (writing ? u'1' : u'0');
    if (key == buttonsKey_)
        return;
    buttonsKey_ = key;
    auto* row = new PlanActions(buttonsSlot_);
    if (offersStop) {
        auto* stop = new PlanSecondaryButton(tr("Stop"), [this] { model_->stopWriting(); }, row);
        stop->setObjectName(QStringLiteral("step-stop"));
        stop->setAccessibleName(tr("Stop"));
        row->addWidget(stop);
    }
    // The button gets the opposite of the scope, since a scoped step handles Ctrl+Return in its
    // own key handlers.
    auto* primary = new PlanPrimaryButton(title, symbol, writing, true, !scopedShortcut_,
                                          [this] { model_->performPrimaryAction(); }, row);
    primary->setObjectName(QStringLiteral("step-primary"));
    primary->setAccessibleName(title);
    row->addWidget(primary);
    fill(buttonsSlot_, row);
}

} // namespace keldra
