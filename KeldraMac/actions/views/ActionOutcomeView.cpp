/*
 * Shows the result of a finished action once, with no later updates. The outcome is first reduced
 * to a title, an optional detail and an optional title for the open button, and its status is
 * checked separately for unfinished record keeping. The widgets are built from those answers, and
 * the buttons hand control back through the callbacks given to the constructor.
 */
#include "actions/views/ActionOutcomeView.h"

#include "actions/views/ActionNoticeLine.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlanButtons.h"
#include "ui/StatusDot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ActionOutcomeView::ActionOutcomeView(ActionOutcome outcome, std::function<void(const QUrl&)> onOpen,
                                     std::function<void()> onDone, std::function<void()> onAnother, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("action-outcome"));
    const Face shown = face(outcome);
    const bool pending = isPending(outcome);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    // A pending outcome changes the dot and adds a notice further down, while the title still
    // reports the result as created.
    dot_ = new StatusDot(pending ? StatusMark::working : StatusMark::ready, shown.title, 8, this);
    dot_->setObjectName(QStringLiteral("outcome-status"));
    QLabel* title = PaletteWidgets::text(QStringLiteral("outcome-title"), Fonts::system(15, QFont::DemiBold),
                                         &Palette::label, this);
    title->setText(shown.title);
    heading->addWidget(dot_, 0, Qt::AlignVCenter);
    heading->addWidget(title, 1, Qt::AlignVCenter);
    layout->addLayout(heading);

    // Just the two kinds known to face carry a detail; other outcomes go straight from the heading
    // to the controls.
    if (shown.detail) {
        QLabel* detail = PaletteWidgets::text(QStringLiteral("outcome-detail"), Fonts::system(13),
                                              &Palette::secondaryLabel, this);
        detail->setText(*shown.detail);
        detail->setWordWrap(true);
        layout->addWidget(detail);
    }

    if (pending) {
        auto* notice = new ActionNoticeLine(tr("It was created. Keldra is still finishing its own record of it, and "
                                               "will complete that the next time you open this."),
                                            this);
        notice->setObjectName(QStringLiteral("outcome-pending"));
        notice->textLabel()->setObjectName(QStringLiteral("outcome-pending-text"));
        layout->addWidget(notice);
    }

    // No button is a dialog's default: Return must not open the result.
    auto* controls = new PlanActions(this);
    const auto addButton = [&](QPushButton* button, const char* name) {
        button->setObjectName(QLatin1String(name));
        // Qt makes push buttons inside a dialog auto-default, which would let Return press one of
        // them; this has to be turned off button by button.
        button->setAutoDefault(false);
        controls->addWidget(button);
    };
    addButton(new PlanSecondaryButton(tr("Back"), std::move(onDone), controls), "outcome-done");
    // An empty callback means there is nothing to start again, so the button is left out. The test
    // comes before the move, which would leave the callback unspecified.
    if (onAnother)
        addButton(new PlanSecondaryButton(tr("Create another"), std::move(onAnother), controls), "outcome-another");
    // The address is worked out again here because face keeps just the button's title. It is
    // copied into the handler, since the outcome is gone once the constructor returns.
    if (const std::optional<QUrl> address = openableAddress(outcome); address && shown.openTitle)
        addButton(new PlanPrimaryButton(*shown.openTitle, std::nullopt, false, true, false,
                                        [onOpen = std::move(onOpen), address = *address] { onOpen(address); }, controls),
                  "outcome-open");
    layout->addWidget(controls);
}

ActionOutcomeView::Face ActionOutcomeView::face(const ActionOutcome& outcome)
{
    // The starting point is "Done" with no detail and no open button, which is the full answer
    // when there is no provider object. An unrecognised kind keeps "Done" and may gain a plain
    // "Open".
    Face shown{tr("Done"), std::nullopt, std::nullopt};
    if (!outcome.providerObject)
        return shown;
    const QString& kind = outcome.providerObject->kind;
    if (kind == u"gmail_draft")
        shown = {tr("Draft created in Gmail"),
                 tr("Open it in Gmail to review and send it yourself. Nothing has been sent."), tr("Open draft")};
    else if (kind == u"google_calendar_event")
        shown = {tr("Invitation created"), tr("It is on your calendar and the attendees have been notified."),
                 tr("Open in calendar")};
    else
        shown.openTitle = tr("Open");
    // A title without an address would promise a button that leads nowhere. A "gmail_draft"
    // without a url keeps its title and detail but loses "Open draft".
    if (!openableAddress(outcome))
        shown.openTitle.reset();
    return shown;
}

std::optional<QUrl> ActionOutcomeView::openableAddress(const ActionOutcome& outcome)
{
    if (!outcome.providerObject || !outcome.providerObject->url)
        return std::nullopt;
    // The address comes from outside: only a web address is handed to the desktop.
    const QUrl address(*outcome.providerObject->url, QUrl::StrictMode);
    if (!ExternalLinks::isOpenable(address))
        return std::nullopt;
    return address;
}

bool ActionOutcomeView::isPending(const ActionOutcome& outcome)
{
    return outcome.status == u"reconciliation_pending";
}

} // namespace keldra
