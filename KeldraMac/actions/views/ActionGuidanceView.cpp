/*
 * Renders the model's guidance as a statement, a reason and a section that depends on the guidance
 * status. Either model signal leads to a refresh, which rewrites the two labels and replaces the
 * whole status section with a new widget. Buttons in that section start the model's save or load
 * and change nothing here themselves; the result shows when the model signals again. The share
 * menu lives outside the section, so it survives each rebuild and reads the steps from the model
 * when an entry is chosen.
 */
#include "actions/views/ActionGuidanceView.h"

#include "actions/ActionSurfaceViewModel.h"
#include "core/Detached.h"
#include "platform/Pasteboard.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* guidanceText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                     QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// Constructing the layout with a parent installs it on that widget, so the widget passed in must
// not have a layout yet.
QHBoxLayout* guidanceRow(QWidget* parent, int spacing)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

} // namespace

// The model and pasteboard are held by reference, so both have to outlive this view. The menu is
// created once with the view as its parent, and later share buttons merely point to it.
ActionGuidanceView::ActionGuidanceView(ActionSurfaceViewModel& model, QWidget* parent, Pasteboard* pasteboard)
    : QWidget(parent)
    , model_(model)
    , pasteboard_(pasteboard ? *pasteboard : Pasteboard::general())
    , shareMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("action-guidance"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    statement_ = guidanceText(QStringLiteral("guidance-statement"), QString(), Fonts::system(15, QFont::DemiBold),
                              &Palette::label, this);
    reason_ = guidanceText(QStringLiteral("guidance-reason"), QString(), Fonts::system(14), &Palette::secondaryLabel,
                           this);
    layout->addWidget(statement_);
    layout->addWidget(reason_);
    // An inner layout reserves the place between the reason and the stretch, so a rebuilt section
    // lands there without any index being worked out.
    stateLayout_ = new QVBoxLayout;
    stateLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(stateLayout_);
    layout->addStretch();

    QAction* copy = shareMenu_->addAction(tr("Copy steps"));
    copy->setObjectName(QStringLiteral("guidance-share-copy"));
    connect(copy, &QAction::triggered, this, &ActionGuidanceView::copySteps);
    QAction* email = shareMenu_->addAction(tr("Email steps"));
    email->setObjectName(QStringLiteral("guidance-share-email"));
    connect(email, &QAction::triggered, this, &ActionGuidanceView::emailSteps);

    connect(&model_, &ActionSurfaceViewModel::guidanceChanged, this, &ActionGuidanceView::refresh);
    // The reason and the fallback statement come from the loaded view, so a change there matters
    // even when the guidance itself is unchanged.
    connect(&model_, &ActionSurfaceViewModel::viewChanged, this, &ActionGuidanceView::refresh);
    refresh();
}

QString ActionGuidanceView::statementText(const ActionSurfaceViewModel& model)
{
    // An empty statement counts as none. The loaded view's record comes next and is returned even
    // if its text is empty; the fixed sentence is used when there is no such record.
    if (!model.guidance().statement.isEmpty())
        return model.guidance().statement;
    const auto& view = model.view();
    if (view && view->presentation && view->presentation->guidance)
        return view->presentation->guidance->statement;
    return tr("Keldra can't do this for you.");
}

QString ActionGuidanceView::sharedText(const std::vector<QString>& steps)
{
    QStringList lines;
    // Numbers start at 1: the steps "Open the site" and "Sign in" become "1. Open the site" and
    // "2. Sign in" on two lines. The number is filled in before the step, so a "%1" inside a
    // step's own text is left as it stands. An empty list gives an empty string.
    for (std::size_t index = 0; index < steps.size(); ++index)
        lines.append(QStringLiteral("%1. %2").arg(index + 1).arg(steps[index]));
    return lines.join(QLatin1Char('\n'));
}

QMenu* ActionGuidanceView::shareMenu() const
{
    return shareMenu_;
}

void ActionGuidanceView::refresh()
{
    statement_->setText(statementText(model_));
    const auto& view = model_.view();
    // Each level can be absent, and the test stops at the first missing one, which makes the
    // dereference on the next line valid.
    const bool hasRecord = view && view->presentation && view->presentation->guidance;
    reason_->setText(hasRecord ? view->presentation->guidance->reason : QString());
    reason_->setVisible(hasRecord);
    rebuildState();
}

// Replaces the status section from scratch instead of editing it, so nothing from the previous
// status can linger. It must leave state_ pointing to the new widget, because the next call
// discards whatever is there.
void ActionGuidanceView::rebuildState()
{
    if (state_) {
        // The press that changed the guidance may still be running in one of its buttons.
        discardWidget(state_);
    }
    state_ = new QWidget(this);
    auto* stack = new QVBoxLayout(state_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stateLayout_->addWidget(state_);

    // A reference into the model, used just while building. The button handlers capture the model
    // instead, since this state may have changed by the time they run.
    const ActionSurfaceViewModel::GuidanceState& guidance = model_.guidance();
    using Status = ActionSurfaceViewModel::GuidanceState::Status;
    switch (guidance.status) {
    // Idle looks the same as loading. Nothing in this view starts the writing from idle; its one
    // call to loadGuidance is behind the retry button.
    case Status::idle:
    case Status::loading: {
        auto* loading = new QWidget(state_);
        loading->setObjectName(QStringLiteral("guidance-loading"));
        QHBoxLayout* row = guidanceRow(loading, 6);
        row->addWidget(PaletteWidgets::spinner(&Palette::secondaryLabel, 14, loading));
        row->addWidget(guidanceText(QString(), tr("Writing the steps…"), Fonts::system(14), &Palette::secondaryLabel,
                                    loading));
        stack->addWidget(loading);
        break;
    }
    case Status::ready: {
        auto* steps = new QWidget(state_);
        steps->setObjectName(QStringLiteral("guidance-steps"));
        auto* lines = new QVBoxLayout(steps);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        for (std::size_t index = 0; index < guidance.steps.size(); ++index)
            lines->addWidget(guidanceText(QStringLiteral("guidance-step-%1").arg(index + 1),
                                          QStringLiteral("%1. %2").arg(index + 1).arg(guidance.steps[index]),
                                          Fonts::system(15), &Palette::label, steps));
        // Tips have their own numbering in the object names, from "guidance-tip-1", but show no
        // number in their text. They are displayed here and left out of what is copied or emailed.
        for (std::size_t index = 0; index < guidance.tips.size(); ++index)
            lines->addWidget(guidanceText(QStringLiteral("guidance-tip-%1").arg(index + 1),
                                          tr("Tip: ") + guidance.tips[index], Fonts::system(13),
                                          &Palette::secondaryLabel, steps));
        stack->addWidget(steps);

        auto* controls = new QWidget(state_);
        QHBoxLayout* row = guidanceRow(controls, 12);
        auto* share = new QToolButton(controls);
        share->setObjectName(QStringLiteral("guidance-share"));
        share->setText(tr("Share steps"));
        share->setFont(Fonts::system(14));
        share->setPopupMode(QToolButton::InstantPopup);
        // The menu still belongs to the view, not to this button, so discarding the button with
        // its section leaves the menu intact for the next one.
        share->setMenu(shareMenu_);
        auto* save = new QPushButton(guidance.saved ? tr("Saved with this task") : tr("Save steps with this task"),
                                     controls);
        save->setObjectName(QStringLiteral("guidance-save"));
        save->setFont(Fonts::system(14));
        // Once the guidance is saved the button stays as a disabled confirmation, so the same
        // steps cannot be saved again from here.
        save->setEnabled(!guidance.saved);
        connect(save, &QPushButton::clicked, this, [this] {
            detach(this, [model = &model_](Bound) { return model->saveGuidance(); },
                   QStringLiteral("saving guidance"));
        });
        row->addWidget(share);
        row->addWidget(save);
        stack->addWidget(controls);
        break;
    }
    case Status::error: {
        stack->addWidget(guidanceText(QStringLiteral("guidance-error"),
                                      guidance.error.value_or(tr("Could not write the steps.")), Fonts::system(14),
                                      &Palette::red, state_));
        auto* retry = new QPushButton(tr("Try again"), state_);
        retry->setObjectName(QStringLiteral("guidance-retry"));
        retry->setFlat(true);
        // Maximum keeps the button from growing wider than its text, so the clickable area does
        // not stretch across the row.
        retry->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(retry, &QPushButton::clicked, this, [this] {
            detach(this, [model = &model_](Bound) { return model->loadGuidance(); },
                   QStringLiteral("loading guidance"));
        });
        stack->addWidget(retry, 0, Qt::AlignLeft);
        break;
    }
    }
}

// Takes the steps from the model at the moment of the click, with the same numbering as on screen.
void ActionGuidanceView::copySteps()
{
    pasteboard_.setContents({sharedText(model_.guidance().steps), std::nullopt});
}

// Opens a mail address with no recipient and the numbered steps as its body. A step "Call & ask"
// is passed as "1.%20Call%20%26%20ask", and the breaks between steps become "%0A".
void ActionGuidanceView::emailSteps()
{
    // Every character of the steps is encoded, so none of them can add a field to the address.
    QDesktopServices::openUrl(
        QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(sharedText(model_.guidance().steps))));
}

} // namespace keldra
