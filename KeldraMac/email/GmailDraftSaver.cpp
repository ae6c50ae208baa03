/*
 * Runs one Gmail draft save at a time and turns its outcome into state that listeners can watch. A
 * successful reply is stored as lastSaved; an error goes through failurePrompt, which reads the
 * server's JSON body where there is one and maps its code to a prompt. The three setters signal
 * changes, and save goes through them for every step.
 */
#include "email/GmailDraftSaver.h"

#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/AwaitInto.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "core/StoreIfChanged.h"

namespace keldra {

namespace {

const QString draftSaveFailed = QStringLiteral("Gmail couldn't save the draft.");

GmailDraftPrompt promptForBody(const GmailDraftSaver::Body& body)
{
    // A missing or unknown code matches no branch and ends at the last return, which shows the
    // server's own error text if it sent one.
    const QString code = body.code.value_or(QString());
    if (code == QLatin1String("choose_account"))
        return GmailDraftPrompt::chooseAccount(body.accounts.value_or(std::vector<GmailAccountChoice>{}));
    if (code == QLatin1String("gmail_draft_gone"))
        return GmailDraftPrompt::of(GmailDraftPrompt::Kind::gone);
    if (code == QLatin1String("disabled"))
        return GmailDraftPrompt::of(GmailDraftPrompt::Kind::unavailable);
    if (code == QLatin1String("sent"))
        return GmailDraftPrompt::of(GmailDraftPrompt::Kind::sent);
    if (code == QLatin1String("edited_in_gmail"))
        return GmailDraftPrompt::of(GmailDraftPrompt::Kind::editedInGmail);
    if (code == QLatin1String("blocked")) {
        std::optional<QString> account;
        // The first listed account is the one named in the prompt; with no list or an empty one,
        // no account is named.
        if (body.accounts && !body.accounts->empty())
            account = body.accounts->front().email;
        return GmailDraftPrompt::blocked(body.error.value_or(QStringLiteral("Keldra can't make drafts in Gmail yet.")),
                                         std::move(account));
    }
    return GmailDraftPrompt::failed(body.error.value_or(draftSaveFailed));
}

} // namespace

void from_json(const json::Json& j, GmailDraftSaver::Body& body)
{
    body.code = json::optional<QString>(j, "code");
    body.error = json::optional<QString>(j, "error");
    body.accounts = json::optional<std::vector<GmailAccountChoice>>(j, "accounts");
}

void GmailDraftSaver::setIsSaving(bool saving)
{
    if (storeIfChanged(isSaving_, saving))
        emit isSavingChanged();
}

void GmailDraftSaver::setPrompt(std::optional<GmailDraftPrompt> prompt)
{
    if (storeIfChanged(prompt_, std::move(prompt)))
        emit promptChanged();
}

// A reply equal to the stored one emits nothing, so the end of a save shows in isSavingChanged,
// not here.
void GmailDraftSaver::setLastSaved(std::optional<GmailDraftSaved> saved)
{
    if (storeIfChanged(lastSaved_, std::move(saved)))
        emit lastSavedChanged();
}

GmailDraftPrompt GmailDraftSaver::failurePrompt(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& apiError) {
        // A body that raises DecodingError, or a server error without one, falls through to the
        // general text at the end.
        if (apiError.kind() == APIError::Kind::serverError && apiError.serverMessage()) {
            try {
                const json::Json j = json::parse(apiError.serverMessage()->toUtf8());
                return promptForBody(json::JsonCoder<Body>::decode(j));
            } catch (const DecodingError&) {
            }
        }
        if (apiError.kind() == APIError::Kind::unauthorized)
            return GmailDraftPrompt::failed(QStringLiteral("Sign in to continue."));
    } catch (...) {
    }
    return GmailDraftPrompt::failed(QStringLiteral("Couldn't reach Keldra. Try again."));
}

QCoro::Task<void> GmailDraftSaver::save(const APIClient& client, QString assetId, GmailDraftSaveRequest request)
{
    // Nothing suspends between this check and setIsSaving(true), so two calls on the main thread
    // cannot both pass.
    if (isSaving_)
        co_return;
    setIsSaving(true);
    setPrompt(std::nullopt);
    const Bound bound(this);
    std::optional<GmailDraftSaved> saved;
    std::exception_ptr failure;
    const DocumentEndpoints documents(client);
    auto saving = keepingFailure(awaitInto(documents.saveGmailDraft(std::move(assetId), std::move(request)), saved), failure);
    co_await bound(std::move(saving));
    // A failure leaves lastSaved at the earlier success.
    if (failure)
        setPrompt(failurePrompt(failure));
    else
        setLastSaved(saved);
    // Cleared last, so a listener to isSavingChanged already finds the new prompt or reply in
    // place.
    setIsSaving(false);
}

} // namespace keldra
