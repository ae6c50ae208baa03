/*
 * Builds the panel for one gate and turns its clicks into work on the view model. The gate is
 * fixed at construction and decides between a list of choices and a row of buttons; later signals
 * alter just the notice and the primary button. Picking a choice updates one field of the model
 * and then saves it, while the primary button asks the model to connect. Both run as detached
 * tasks holding a guarded pointer to the model, so they do not depend on this view staying alive.
 */
#include "actions/views/ActionGateView.h"

#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/ActionNoticeLine.h"
#include "actions/views/DeviceCalendarControl.h"
#include "core/Detached.h"
#include "ui/AccessibleHeading.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlanButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString gateWaitingTitle = QStringLiteral("Waiting for sign-in…");

// One entry of a choice list: its label, "Suggested" for the recommended one, and a chevron; the
// whole row takes the click.
class GateChoiceRow : public QPushButton {
public:
    GateChoiceRow(const ActionChoice& choice, QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("action-gate-choice"));
        // The button's own text stays empty because the label is a child widget, so the name has
        // to be given to accessibility separately.
        setAccessibleName(choice.label);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(8);
        QLabel* label = PaletteWidgets::text(QStringLiteral("action-gate-choice-label"), Fonts::system(13), &Palette::label, this);
        label->setText(choice.label);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        // An absent recommendation counts as false, and the row then shows just its label and
        // chevron.
        if (choice.recommended.value_or(false)) {
            QLabel* suggested = PaletteWidgets::text(QStringLiteral("action-gate-choice-suggested"), Fonts::system(12),
                                                     &Palette::secondaryLabel, this);
            suggested->setText(QStringLiteral("Suggested"));
            layout->addWidget(suggested, 0, Qt::AlignVCenter);
        }
        layout->addWidget(PaletteWidgets::symbol(QStringLiteral("chevron.right"), 10, &Palette::tertiaryLabel, this), 0,
                          Qt::AlignVCenter);
        // Mouse events pass through the children to the button beneath, so a press on the label or
        // chevron still clicks the row. This has to come after the last child is created, since
        // findChildren sees those that exist at this moment.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A push button works out its size from its own text and icon, which are not set here. Both
    // hints therefore come from the layout, or the row would be sized without regard to its
    // labels.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

} // namespace

// The gate is moved into a const member, so showing a different gate takes a new view. The members
// read gate_ from then on, as the parameter has been moved from.
ActionGateView::ActionGateView(ActionSurfaceViewModel& viewModel, ActionGatePresentation gate,
                               std::function<void()> onGuidance, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , gate_(std::move(gate))
    , onGuidance_(std::move(onGuidance))
    , notice_(new ActionNoticeLine(QString(), this))
{
    setObjectName(QStringLiteral("action-gate"));
    setAccessibleName(gate_.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel* title = PaletteWidgets::text(QStringLiteral("action-gate-title"), Fonts::system(15, QFont::DemiBold),
                                         &Palette::label, this);
    title->setText(gate_.title);
    title->setWordWrap(true);
    accessibility::markHeading(title);
    QLabel* body = PaletteWidgets::text(QStringLiteral("action-gate-body"), Fonts::system(13), &Palette::secondaryLabel, this);
    body->setText(gate_.body);
    body->setWordWrap(true);
    header->addWidget(title);
    header->addWidget(body);
    layout->addLayout(header);

    notice_->setObjectName(QStringLiteral("action-gate-notice"));
    layout->addWidget(notice_);

    const bool choiceGate = isChoiceGate(gate_);
    layout->addWidget(choiceGate && gate_.choices ? buildChoiceList() : buildActionRow());
    // The list has no button row of its own, so the guidance button of a choice gate is added
    // below it, at the left edge.
    if (choiceGate && gate_.secondary) {
        auto* guidance = new PlanSecondaryButton(gate_.secondary->label, onGuidance_, this);
        guidance->setObjectName(QStringLiteral("action-gate-guidance"));
        layout->addWidget(guidance, 0, Qt::AlignLeft);
    }
    layout->addWidget(new DeviceCalendarControl(viewModel_, this));
    layout->addStretch(1);

    connect(&viewModel_, &ActionSurfaceViewModel::noticeChanged, this, &ActionGateView::refresh);
    connect(&viewModel_, &ActionSurfaceViewModel::gatePhaseChanged, this, &ActionGateView::refresh);
    // The signals report later changes; this first call shows the notice and phase the model
    // already has.
    refresh();
}

bool ActionGateView::isChoiceGate(const ActionGatePresentation& gate)
{
    return gate.kind == QLatin1String("choose_account") || gate.kind == QLatin1String("choose_calendar");
}

// Any kind other than "choose_calendar" maps to "account", so the answer means something just for
// gates that pass isChoiceGate.
QString ActionGateView::choiceField(const ActionGatePresentation& gate)
{
    return gate.kind == QLatin1String("choose_calendar") ? QStringLiteral("calendar") : QStringLiteral("account");
}

QWidget* ActionGateView::buildChoiceList()
{
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("action-gate-choices"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const ActionChoice& choice : *gate_.choices) {
        // choiceRows_ doubles as the test for the first row: it is empty then, so no divider is
        // drawn above it. Three choices give three rows with two dividers between them.
        if (!choiceRows_.empty())
            rows->addWidget(PaletteWidgets::divider(&Palette::separator, list));
        auto* row = new GateChoiceRow(choice, list);
        // The choice is captured by value, so the handler does not hang on the loop's reference.
        connect(row, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        rows->addWidget(row);
        choiceRows_.push_back(row);
    }
    return list;
}

QWidget* ActionGateView::buildActionRow()
{
    auto* row = new PlanActions(this);
    if (gate_.secondary) {
        auto* guidance = new PlanSecondaryButton(gate_.secondary->label, onGuidance_, row);
        guidance->setObjectName(QStringLiteral("action-gate-guidance"));
        row->addWidget(guidance);
    }
    // The task may run on after this view has gone, so it captures a guarded pointer instead of
    // the view. QPointer turns null when the model is destroyed, and the task then ends without
    // doing anything.
    const QPointer<ActionSurfaceViewModel> model(&viewModel_);
    primary_ = new PlanPrimaryButton(
        gate_.primary.label, std::nullopt, false, true, false,
        [model] {
            detach(
                [model]() -> QCoro::Task<void> {
                    if (!model)
                        co_return;
                    // This is the view model's own connect, which takes no arguments and returns a
                    // task, not Qt's signal connection.
                    auto connecting = model->connect();
                    co_await std::move(connecting);
                },
                QStringLiteral("ActionGateView"));
        },
        row);
    primary_->setObjectName(QStringLiteral("action-gate-primary"));
    row->addWidget(primary_);
    return row;
}

void ActionGateView::choose(const ActionChoice& choice)
{
    // Everything the task needs is copied into locals first. Capturing the view or the reference
    // to the choice would leave the task with dangling data once the gate is replaced.
    const QPointer<ActionSurfaceViewModel> model(&viewModel_);
    const QString key = choiceField(gate_);
    const QString value = choice.value;
    // Not tied to the view: the save's reply replaces the gate.
    detach(
        [model, key, value]() -> QCoro::Task<void> {
            if (!model)
                co_return;
            // The model takes the new value before the save is requested. For a "choose_calendar"
            // gate and a choice valued "work", this sets "calendar" to "work" and then saves.
            model->update(key, ActionJSON::string(value));
            auto saving = model->saveNow();
            co_await std::move(saving);
        },
        QStringLiteral("ActionGateView"));
}

void ActionGateView::refresh()
{
    const std::optional<QString>& notice = viewModel_.notice();
    notice_->setText(notice.value_or(QString()));
    notice_->setVisible(notice.has_value());
    // A gate showing a choice list never creates the primary button, so the pointer stays null and
    // there is no phase to show.
    if (primary_) {
        const bool waiting = viewModel_.gatePhase() == ActionSurfaceViewModel::GatePhase::waiting;
        // The gate's own label is restored as soon as the phase is no longer waiting, so a sign-in
        // that ends without replacing the gate leaves the button usable under its first title.
        primary_->setTitle(waiting ? gateWaitingTitle : gate_.primary.label);
        primary_->setBusy(waiting);
    }
}

} // namespace keldra
