/*
 * Lays out the email settings pane once, in the constructor, and from then on redraws only its
 * Gmail card. The card has no state of its own: a toggle is passed to a shared setting, and that
 * setting's change signals lead back to renderGmail, which reads everything from it again. Showing
 * the pane starts a load of both settings through the account's client.
 */
#include "email/views/MacEmailSettingsView.h"

#include "app/AccountState.h"
#include "core/Detached.h"
#include "email/GmailDraftSyncSetting.h"
#include "providers/views/MacConnectedAppsCard.h"
#include "settings/InboxDepthSetting.h"
#include "settings/views/InboxDepthControl.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/MacToggleRow.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

// The setting is looked up through env_, not env, which has been moved from by then; this relies
// on env_ being declared before gmail_.
MacEmailSettingsView::MacEmailSettingsView(MacViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , env_(std::move(env))
    , gmail_(GmailDraftSyncSetting::shared(env_.appState))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new MacConnectedAppsCard(env_, content));
    gmailCard_ = new MacSettingsCard(QStringLiteral("GMAIL"), content);
    gmailSwitch_ = new MacToggleRow(QStringLiteral("Sync drafts to Gmail"),
                                    QStringLiteral("Saves the emails you draft to your Gmail Drafts, in the conversation they "
                                                   "answer, and keeps them up to date. Keldra never sends them."),
                                    gmailCard_);
    gmailSwitch_->toggle().setObjectName(QStringLiteral("sync-drafts-to-gmail"));
    gmailCard_->content().addWidget(gmailSwitch_);
    gmailError_ = Labels::plainText(QString(), Fonts::system(12), gmailCard_);
    gmailCard_->content().addWidget(gmailError_);
    column->addWidget(gmailCard_);
    auto* inbox = new MacSettingsCard(QStringLiteral("INBOX"), content);
    inbox->content().addWidget(new InboxDepthControl(env_.account.inboxDepth(), env_.apiClient(), inbox));
    column->addWidget(inbox);
    column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacSettingsPage(QStringLiteral("Email"), content, this));

    connect(gmailSwitch_, &MacToggleRow::toggled, this, [this](bool on) {
        const std::shared_ptr<APIClient> client = env_.apiClient();
        if (!client) {
            // Nothing can be saved without a client, so the row is put back to the setting's own
            // value instead of showing a choice that went nowhere.
            renderGmail();
            return;
        }
        // The lambda captures the setting and the client but not the view, so the save does not
        // need the pane to stay open.
        detach([&gmail = gmail_, client, on]() { return gmail.setOn(on, *client); }, QStringLiteral("EmailSettings"));
    });
    for (auto signal : {&GmailDraftSyncSetting::isOnChanged, &GmailDraftSyncSetting::isAvailableChanged,
                        &GmailDraftSyncSetting::errorMessageChanged})
        connect(&gmail_, signal, this, &MacEmailSettingsView::renderGmail);
    // The error's red is picked when it is drawn, so a change of appearance needs a redraw too.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacEmailSettingsView::renderGmail);
    // Visibility, switch position and error colour are set only there, so the card needs this
    // first draw before any signal comes.
    renderGmail();
}

void MacEmailSettingsView::showEvent(QShowEvent* event)
{
    // Runs at each showing, so the loads are repeated then; without a client the pane keeps the
    // values it has.
    QWidget::showEvent(event);
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!client)
        return;
    // One after the other: the Gmail switch, then the inbox depth.
    detach(this, [this, client](Bound bound) -> QCoro::Task<void> {
        auto gmail = gmail_.load(*client);
        co_await bound(std::move(gmail));
        auto inbox = env_.account.inboxDepth().load(*client);
        co_await bound(std::move(inbox));
    }, QStringLiteral("EmailSettings"));
}

void MacEmailSettingsView::renderGmail()
{
    gmailCard_->setVisible(gmail_.isAvailable());
    gmailSwitch_->setOn(gmail_.isOn());
    Labels::setTextColor(*gmailError_, Palette::red());
    gmailError_->setText(gmail_.errorMessage().value_or(QString()));
    // Tied to the presence of a message, so the label is hidden, not merely blank, when there is
    // none.
    gmailError_->setVisible(gmail_.errorMessage().has_value());
}

} // namespace keldra
