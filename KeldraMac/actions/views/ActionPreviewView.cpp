/*
 * Shows one action's preview and keeps it in step with the view model along two paths. After
 * construction, new preview data comes in through setPreview, which stores it and has showPreview
 * rewrite the texts. Changes of the model's status, confirming flag and voided flag go straight to
 * refreshFinalControl, and view or draft changes recheck the past-event banner. Pressing the final
 * button starts the model's confirm in a detached task that does not hold on to this widget. The
 * child widgets are made once in the constructor, except the route buttons, which are replaced
 * when the overrides change.
 */
#include "actions/views/ActionPreviewView.h"

#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/ActionFieldsView.h"
#include "actions/views/ActionMessages.h"
#include "actions/views/DeviceCalendarControl.h"
#include "actions/views/PastEventBanner.h"
#include "actions/views/RouteOverrideButtons.h"
#include "core/Detached.h"
#include "ui/AccessibleHeading.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlanButtons.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString previewVoidedSentence =
    QStringLiteral("You changed the preview, so it needs confirming again. Pressing the button below does that.");

QLabel* previewFinalText(const QString& objectName, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, Fonts::system(12), &Palette::secondaryLabel, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Members are initialised in the order the header declares them, and that order matters: fields_
// reads preview_, final_ needs finalRow_, and finalRow_ needs finalBlock_. Moving a declaration in
// the header can hand a child a parent that is not set yet.
ActionPreviewView::ActionPreviewView(ActionSurfaceViewModel& viewModel, ActionPreviewModel preview, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , preview_(std::move(preview))
    , heading_(PaletteWidgets::text(QStringLiteral("preview-heading"), Fonts::system(15, QFont::DemiBold), &Palette::label, this))
    , destination_(PaletteWidgets::text(QStringLiteral("preview-destination"), Fonts::system(13), &Palette::secondaryLabel, this))
    , messages_(new ActionMessages(viewModel_, this))
    , pastEvent_(new PastEventBanner(this))
    , fields_(new ActionFieldsView(viewModel_, preview_.fields, this))
    , finalBlock_(new QWidget(this))
    , voided_(previewFinalText(QStringLiteral("preview-confirm-again"), finalBlock_))
    , finalNotice_(previewFinalText(QStringLiteral("preview-notice-final"), finalBlock_))
    , finalRow_(new PlanActions(finalBlock_))
    , final_(new PlanPrimaryButton(QString(), std::nullopt, false, true, true, [this] { pressFinalControl(); }, finalRow_))
    , reason_(previewFinalText(QStringLiteral("preview-reason"), finalBlock_))
{
    setObjectName(QStringLiteral("execution-preview"));
    heading_->setWordWrap(true);
    accessibility::markHeading(heading_);
    destination_->setWordWrap(true);
    voided_->setText(previewVoidedSentence);
    final_->setObjectName(QStringLiteral("final-action"));
    finalRow_->addWidget(final_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(heading_);
    header->addWidget(destination_);
    layout->addLayout(header);
    layout->addWidget(messages_);
    layout->addWidget(pastEvent_);
    layout->addWidget(fields_);
    auto* finalLayout = new QVBoxLayout(finalBlock_);
    finalLayout->setContentsMargins(0, 0, 0, 0);
    finalLayout->setSpacing(8);
    finalLayout->addWidget(voided_);
    finalLayout->addWidget(finalNotice_);
    finalLayout->addWidget(finalRow_);
    finalLayout->addWidget(reason_);
    layout->addWidget(finalBlock_);
    layout->addWidget(new DeviceCalendarControl(viewModel_, this));
    layout->addStretch(1);

    connect(&viewModel_, &ActionSurfaceViewModel::statusChanged, this, &ActionPreviewView::refreshFinalControl);
    connect(&viewModel_, &ActionSurfaceViewModel::isConfirmingChanged, this, &ActionPreviewView::refreshFinalControl);
    connect(&viewModel_, &ActionSurfaceViewModel::confirmationVoidedChanged, this, &ActionPreviewView::refreshFinalControl);
    // Whether the event is past follows the fields.
    connect(&viewModel_, &ActionSurfaceViewModel::viewChanged, this, &ActionPreviewView::refreshPastEvent);
    connect(&viewModel_, &ActionSurfaceViewModel::draftChanged, this, &ActionPreviewView::refreshPastEvent);
    // The connections above report only later changes, so the first state is set by hand.
    refreshPastEvent();
    showPreview();
}

// Calendar "Team" with account "Personal" gives "On Team · Personal"; the account alone gives
// "Personal", without the "On ".
QString ActionPreviewView::destinationLine(const ActionDestination& destination)
{
    QStringList parts;
    if (destination.calendar)
        parts << QStringLiteral("On ") + *destination.calendar;
    if (destination.account)
        parts << *destination.account;
    return parts.join(QStringLiteral(" \u00B7 "));
}

void ActionPreviewView::setPreview(ActionPreviewModel preview)
{
    // Compared before the move below, which overwrites the old overrides.
    const bool sameRoutes = preview.overrides == preview_.overrides;
    preview_ = std::move(preview);
    fields_->setFields(preview_.fields);
    if (!sameRoutes) {
        // showPreview makes new route buttons only while routes_ is null, so the pointer has to be
        // cleared together with the widget. Equal overrides leave the present buttons alone.
        delete routes_;
        routes_ = nullptr;
    }
    showPreview();
}

// Each optional part gets both its text and its visibility here, so a part that is absent from the
// next preview leaves nothing behind from the last one.
void ActionPreviewView::showPreview()
{
    heading_->setText(preview_.heading);
    destination_->setText(preview_.destination ? destinationLine(*preview_.destination) : QString());
    destination_->setVisible(preview_.destination.has_value());
    if (!routes_) {
        routes_ = new RouteOverrideButtons(viewModel_, preview_.overrides, finalRow_);
        // Index 0 puts the routes ahead of the final button, which the constructor has already
        // added to the row.
        finalRow_->insertWidget(0, routes_);
    }
    const std::optional<ActionFinalControl>& control = preview_.finalAction;
    finalBlock_->setVisible(control.has_value());
    finalNotice_->setText(control && control->notice ? *control->notice : QString());
    finalNotice_->setVisible(control && control->notice);
    reason_->setText(control && control->reason ? *control->reason : QString());
    reason_->setVisible(control && control->reason);
    refreshFinalControl();
}

void ActionPreviewView::refreshPastEvent()
{
    pastEvent_->setVisible(viewModel_.isPastEvent());
}

// Combines the stored preview with the model's live state, so it runs on the model's signals and
// also at the end of showPreview.
void ActionPreviewView::refreshFinalControl()
{
    const bool executing = viewModel_.status() == ActionSurfaceViewModel::Status::executing;
    voided_->setVisible(viewModel_.confirmationVoided());
    const std::optional<ActionFinalControl>& control = preview_.finalAction;
    // Executing wins over the backend's label: a control labelled "Create event" reads "Creating…"
    // while the status lasts and then gets its label back.
    final_->setTitle(executing ? QStringLiteral("Creating…") : control ? control->label : QString());
    final_->setBusy(executing);
    // Not pressable while a press is still saving or confirming, so one press confirms once.
    final_->setAllowsPress(control && control->enabled && !viewModel_.isConfirming());
}

void ActionPreviewView::pressFinalControl()
{
    // The button already refuses presses while this flag is set; asking the model again covers a
    // press that arrives before the button was refreshed.
    if (viewModel_.isConfirming())
        return;
    // Reads null once the model is destroyed, so a task that starts after that ends without
    // confirming.
    const QPointer<ActionSurfaceViewModel> model(&viewModel_);
    // Runs on when the outcome replaces the preview.
    detach(
        [model]() -> QCoro::Task<void> {
            if (!model)
                co_return;
            auto confirming = model->confirm();
            co_await std::move(confirming);
        },
        QStringLiteral("ActionPreviewView"));
}

} // namespace keldra
