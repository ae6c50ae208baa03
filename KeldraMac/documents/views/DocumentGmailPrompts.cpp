/*
 * Turns the Gmail saver's prompt and the copied notice into message boxes over the document screen
 * and sends the user's answers back to the drafts object. The state lives there, not here: a
 * change signal leads to showPrompt or showCopiedNotice, which reads the current value and builds
 * a box if there is something to ask. Closing a box clears the value it came from, and that change
 * arrives here again as an empty value and is ignored. The boxes are opened without blocking, so
 * answers arrive later through signals.
 */
#include "documents/views/DocumentGmailPrompts.h"

#include "documents/DocumentGmailDrafts.h"
#include "documents/views/DocumentAlert.h"
#include "email/GmailDraftPrompt.h"
#include "email/GmailDraftSaver.h"

#include <QMessageBox>
#include <QPushButton>

namespace keldra {

namespace {

// Qt takes a single ampersand in a button's text as a shortcut mark, so it is doubled: "A&B"
// becomes "A&&B" and is drawn as "A&B". The text is a copy, so the caller's string stays as it
// was.
QString gmailButtonTitle(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// The screen is the parent, so this object and its connections go when the screen does; the drafts
// object has to live at least as long.
DocumentGmailPrompts::DocumentGmailPrompts(DocumentGmailDrafts& drafts, QWidget& screen)
    : QObject(&screen)
    , drafts_(drafts)
    , screen_(screen)
{
    connect(&drafts_.gmailSaver(), &GmailDraftSaver::promptChanged, this, &DocumentGmailPrompts::showPrompt);
    connect(&drafts_, &DocumentGmailDrafts::gmailCopiedNoticeChanged, this, &DocumentGmailPrompts::showCopiedNotice);
}

// Builds the box without opening it, so callers can add their buttons first. shown_ follows the
// newest box and turns null by itself once that box is deleted.
QMessageBox* DocumentGmailPrompts::present(const QString& name, const QString& title, const QString& message)
{
    QMessageBox* box = documentAlert(name, title, message, &screen_);
    shown_ = box;
    return box;
}

void DocumentGmailPrompts::showPrompt()
{
    // A reference into the saver, whose prompt is replaced or cleared while a dialog is up.
    // Handlers that run later therefore copy what they need, or read the prompt again.
    const std::optional<GmailDraftPrompt>& prompt = drafts_.gmailSaver().prompt();
    if (!prompt)
        return;
    switch (prompt->kind) {
    case GmailDraftPrompt::Kind::chooseAccount:
        // With no accounts to list there is nothing to choose from, so no dialog appears and the
        // prompt is left as it is.
        if (!prompt->accounts.empty())
            showAccounts(*prompt);
        return;
    case GmailDraftPrompt::Kind::unavailable:
        return;
    default:
        showAlert(*prompt);
    }
}

void DocumentGmailPrompts::showAccounts(const GmailDraftPrompt& prompt)
{
    QMessageBox* dialog = present(QStringLiteral("document-gmail-accounts"), tr("Which Gmail account?"), QString());
    for (const GmailAccountChoice& account : prompt.accounts) {
        // An account without an email is still listed, as "Gmail account".
        QPushButton* button = dialog->addButton(gmailButtonTitle(account.email.value_or(tr("Gmail account"))),
                                                QMessageBox::AcceptRole);
        button->setObjectName(account.id);
        // The id is captured by value because the account belongs to the prompt, which may be gone
        // by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, id = account.id] { drafts_.chooseGmailAccount(id); });
    }
    dialog->addButton(QMessageBox::Cancel);
    // Closing it in any way puts the choice away; a choice has started its save by then.
    connect(dialog, &QMessageBox::finished, this, [this] {
        const auto& still = drafts_.gmailSaver().prompt();
        // By now the choice may have led to a prompt of another kind, such as a failed save. The
        // check leaves that one standing and clears just the account choice this dialog was opened
        // for.
        if (still && still->kind == GmailDraftPrompt::Kind::chooseAccount && !still->accounts.empty())
            drafts_.gmailSaver().setPrompt(std::nullopt);
    });
    dialog->open();
}

// Fills in title, text and answers by kind and then builds one alert from them. Kinds without an
// action, failed and sent, end up with a single "OK" button; the others keep "Cancel" beside their
// actions.
void DocumentGmailPrompts::showAlert(const GmailDraftPrompt& prompt)
{
    QString title;
    QString message;
    std::vector<std::pair<QString, std::function<void()>>> actions;
    QMessageBox::ButtonRole actionRole = QMessageBox::AcceptRole;
    QString cancel = tr("Cancel");
    switch (prompt.kind) {
    case GmailDraftPrompt::Kind::blocked:
        title = tr("Gmail needs your permission");
        // The account goes in brackets behind the message, so message M and account A give "M (A)
        // Connect Gmail opens your browser; ...". Without an account the brackets are left out.
        message = prompt.message + (prompt.account ? QStringLiteral(" (") + *prompt.account + u')' : QString())
                  + tr(" Connect Gmail opens your browser; finish there, then click Open in Gmail again.");
        actions = {{tr("Connect Gmail"), [this] { drafts_.connectGmail(); }},
                   {tr("Open a new message instead"), [this] { drafts_.composeNewGmailMessage(); }}};
        break;
    case GmailDraftPrompt::Kind::failed:
        title = tr("Couldn't save to Gmail");
        message = prompt.message;
        cancel = tr("OK");
        break;
    case GmailDraftPrompt::Kind::gone:
        title = tr("Not in Gmail any more");
        message = tr("That draft is no longer in Gmail. Save a new one?");
        actions = {{tr("Save a new one"), [this] { drafts_.saveNewGmailDraft(); }}};
        break;
    case GmailDraftPrompt::Kind::sent:
        title = tr("Sent from Gmail");
        message = tr("This draft was sent from Gmail, so it is not saved there again.");
        cancel = tr("OK");
        break;
    case GmailDraftPrompt::Kind::editedInGmail:
        title = tr("Changed in Gmail");
        message = tr("You changed this draft in Gmail. Replace the changes you made in Gmail?");
        actions = {{tr("Replace"), [this] { drafts_.replaceGmailChanges(); }}};
        // Replacing overwrites the user's own edits in Gmail, so this button alone gets the
        // destructive role.
        actionRole = QMessageBox::DestructiveRole;
        break;
    // showPrompt handles these two kinds itself. Returning before present() keeps an empty alert
    // from being built.
    case GmailDraftPrompt::Kind::chooseAccount:
    case GmailDraftPrompt::Kind::unavailable:
        return;
    }
    QMessageBox* alert = present(QStringLiteral("document-gmail-prompt"), title, message);
    // The alert's answer starts after the prompt is cleared, so a new refusal shows again.
    std::vector<std::pair<QAbstractButton*, std::function<void()>>> answers;
    // Each button is paired with its action, since the click signal reports just the button. The
    // handler below holds its own copy of the pairs, because it runs after this method has
    // returned.
    for (auto& [label, action] : actions)
        answers.emplace_back(alert->addButton(label, actionRole), std::move(action));
    // Being the one button with the reject role, it is also what Qt uses for the Escape key.
    alert->addButton(cancel, QMessageBox::RejectRole);
    connect(alert, &QMessageBox::buttonClicked, this, [this, answers](QAbstractButton* clicked) {
        drafts_.gmailSaver().setPrompt(std::nullopt);
        for (const auto& [button, action] : answers)
            if (button == clicked)
                action();
    });
    connect(alert, &QMessageBox::finished, this, [this] { drafts_.gmailSaver().setPrompt(std::nullopt); });
    alert->open();
}

void DocumentGmailPrompts::showCopiedNotice()
{
    if (!drafts_.gmailCopiedNotice())
        return;
    QMessageBox* alert = present(QStringLiteral("document-gmail-copied"), tr("The email is copied"),
                                 tr("It is too long to put in a link, so paste it into the message in Gmail."));
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    // The notice stays set while the alert is up and is dropped however the alert closes.
    connect(alert, &QMessageBox::finished, this, [this] { drafts_.setGmailCopiedNotice(false); });
    alert->open();
}

} // namespace keldra
