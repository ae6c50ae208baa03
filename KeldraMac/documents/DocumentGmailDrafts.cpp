/*
 * Opens a document's Gmail draft, saves one on request, and creates missing drafts in the
 * background while draft sync is on. Requested saves and background catch-ups use separate savers,
 * so the prompt of one does not disturb the other. Changes of the document or the sync setting
 * lead to follow(), which derives a key from the current state and starts a catch-up when that key
 * changes. Work that has to wait runs in detached coroutines, and a shared flag tells an outdated
 * catch-up to drop its result.
 */
#include "documents/DocumentGmailDrafts.h"

#include "api/APIClient.h"
#include "api/models/AssetDetailResponse.h"
#include "app/AppState.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/DocumentTabState.h"
#include "email/GmailCompose.h"
#include "email/GmailDraftSaver.h"
#include "email/GmailDraftSyncSetting.h"
#include "platform/Pasteboard.h"
#include "providers/IntegrationService.h"
#include "ui/ExternalLinks.h"

namespace keldra {

namespace {

// The address of a successful save; none when the save failed or its address does not parse.
std::optional<QUrl> gmailSavedAddress(const GmailDraftSaver& saver)
{
    // A pending prompt rules out an address even when lastSaved() holds one.
    if (saver.prompt() || !saver.lastSaved())
        return std::nullopt;
    const QUrl url(saver.lastSaved()->url);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

DocumentGmailDrafts::DocumentGmailDrafts(DocumentTabState& state, Environment environment, QObject* parent)
    : QObject(parent)
    , state_(state)
    , environment_(std::move(environment))
    , gmailSaver_(new GmailDraftSaver(this))
    , catchUpSaver_(new GmailDraftSaver(this))
{
    connect(&state_, &DocumentTabState::assetChanged, this, &DocumentGmailDrafts::follow);
    if (GmailDraftSyncSetting* setting = syncSetting()) {
        connect(setting, &GmailDraftSyncSetting::isOnChanged, this, &DocumentGmailDrafts::follow);
        connect(setting, &GmailDraftSyncSetting::isLoadedChanged, this, &DocumentGmailDrafts::follow);
    }
    // The signals report only later changes, so the state at construction is handled here.
    follow();
}

DocumentGmailDrafts::~DocumentGmailDrafts()
{
    // The catch-up coroutine shares ownership of this flag, so a result that comes in later is
    // dropped.
    if (catchUpCancelled_)
        *catchUpCancelled_ = true;
}

const AssetDetailResponse* DocumentGmailDrafts::asset() const
{
    // Points into the tab state's own optional: fetch it again after a suspension instead of
    // keeping the pointer.
    return state_.asset() ? &*state_.asset() : nullptr;
}

GmailDraftSyncSetting* DocumentGmailDrafts::syncSetting() const
{
    return environment_.appState ? &GmailDraftSyncSetting::shared(*environment_.appState) : nullptr;
}

bool DocumentGmailDrafts::open(const QUrl& url) const
{
    return environment_.openURL ? environment_.openURL(url) : ExternalLinks::open(url);
}

void DocumentGmailDrafts::setGmailCopiedNotice(bool shown)
{
    if (shown == gmailCopiedNotice_)
        return;
    gmailCopiedNotice_ = shown;
    emit gmailCopiedNoticeChanged();
}

bool DocumentGmailDrafts::isEmailDocument() const
{
    return asset() && AssetKindDefinition::isEmail(asset()->assetType);
}

// The id of the open document if it still needs a draft: an email with content, sync on, and no
// draft or outcome known. follow() compares the result with the last one, and catchUp() asks again
// before it saves.
std::optional<QString> DocumentGmailDrafts::catchUpKey() const
{
    const AssetDetailResponse* open = asset();
    const GmailDraftSyncSetting* setting = syncSetting();
    if (!open || !isEmailDocument() || !setting || !setting->isOn())
        return std::nullopt;
    if (open->data && open->data->gmailDraft)
        return std::nullopt;
    const DraftNoticeOverrides overrides = environment_.overrides ? environment_.overrides() : DraftNoticeOverrides{};
    // caughtUpAssetId_ keeps a document from being saved again while its own data does not show
    // the new draft yet.
    if (effectiveDraftOutcome(*open, overrides) || caughtUpAssetId_ == open->id)
        return std::nullopt;
    if (open->content.value_or(QString()).isEmpty())
        return std::nullopt;
    return open->id;
}

std::optional<QUrl> DocumentGmailDrafts::gmailDraftLink(const AssetDetailResponse& asset)
{
    if (!asset.data || !asset.data->gmailDraft || !asset.data->gmailDraft->url)
        return std::nullopt;
    QUrl url(*asset.data->gmailDraft->url, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    // A "?" after "#" is no query to QUrl, so it is cut by hand: "#drafts?compose=abc" becomes
    // "#drafts". Without a "?" the index is -1 and left() keeps the whole fragment. Reading and
    // writing it in encoded form leaves its escapes as they are.
    if (url.hasFragment()) {
        const QString fragment = url.fragment(QUrl::FullyEncoded);
        url.setFragment(fragment.left(fragment.indexOf(u'?')), QUrl::StrictMode);
    }
    return url;
}

void DocumentGmailDrafts::openInGmail()
{
    const AssetDetailResponse* open = asset();
    if (!open)
        return;
    const DraftNoticeOverrides overrides = environment_.overrides ? environment_.overrides() : DraftNoticeOverrides{};
    const std::optional<AssetDraftOutcome> outcome = effectiveDraftOutcome(*open, overrides);
    // A sent message is only opened, and the return holds without a link too, so no new draft is
    // made for it.
    if (outcome && outcome->state == u"sent") {
        if (const std::optional<QUrl> link = gmailDraftLink(*open))
            this->open(*link);
        return;
    }
    if (open->data && open->data->gmailDraft && open->data->gmailDraft->url) {
        const QUrl stored(*open->data->gmailDraft->url, QUrl::StrictMode);
        if (stored.isValid() && !stored.isEmpty()) {
            // As stored: the address is the backend's, and only a web address is opened.
            this->open(stored);
            return;
        }
    }
    // No usable address is stored, so one is obtained by saving; save() opens it afterwards.
    saveToGmail(std::nullopt, false, false);
}

void DocumentGmailDrafts::saveToGmail(std::optional<QString> providerId, bool replaceSent, bool overwrite)
{
    if (!environment_.client || !asset())
        return;
    detach(
        this,
        [this, providerId = std::move(providerId), replaceSent, overwrite](Bound bound) {
            return save(std::move(bound), providerId, replaceSent, overwrite);
        },
        QStringLiteral("DocumentGmailDrafts"));
}

// Saves through gmailSaver_ and opens the resulting address. A call made while that saver is busy
// starts no second save and goes straight to the prompt check.
QCoro::Task<void> DocumentGmailDrafts::save(Bound bound, std::optional<QString> providerId, bool replaceSent,
                                            bool overwrite)
{
    std::optional<QUrl> address;
    if (!gmailSaver_->isSaving()) {
        // Captured now: the client and the document the save is for.
        const std::shared_ptr<APIClient> client = environment_.client;
        QString assetId = asset()->id;
        GmailDraftSaveRequest request{std::move(providerId), replaceSent, overwrite};
        auto saving = gmailSaver_->save(*client, std::move(assetId), std::move(request));
        // The local client pointer keeps the client alive across this wait, even if the
        // environment gets another one.
        co_await bound(std::move(saving));
        address = gmailSavedAddress(*gmailSaver_);
    }
    if (address) {
        open(*address);
        co_return;
    }
    // When saving is unavailable, a compose window replaces the prompt. Other prompts stay on the
    // saver.
    if (gmailSaver_->prompt() && gmailSaver_->prompt()->kind == GmailDraftPrompt::Kind::unavailable) {
        gmailSaver_->setPrompt(std::nullopt);
        composeNewGmailMessage();
    }
}

void DocumentGmailDrafts::composeNewGmailMessage()
{
    const AssetDetailResponse* open = asset();
    if (!open)
        return;
    const AssetEmailHeaders headers =
        open->data && open->data->emailHeaders ? *open->data->emailHeaders : AssetEmailHeaders{};
    // While editing, the local text is used, since the record may lack the latest typing.
    const QString body = state_.isEditing() ? state_.text().local : open->content.value_or(QString());
    const std::optional<GmailCompose::Composed> composed =
        GmailCompose::compose(headers.to, headers.cc, headers.bcc, headers.subject, headers.from, body);
    if (!composed)
        return;
    // The address carries no body in this case, so the text goes to the pasteboard, before Gmail
    // opens, and the notice is raised.
    if (composed->bodyOmitted) {
        Pasteboard& pasteboard = environment_.pasteboard ? *environment_.pasteboard : Pasteboard::general();
        pasteboard.setContents({composed->plainBody, std::nullopt});
        setGmailCopiedNotice(true);
    }
    this->open(composed->web);
}

void DocumentGmailDrafts::connectGmail()
{
    if (!environment_.client || !environment_.validToken)
        return;
    detach(this, [this](Bound bound) { return connectAccount(std::move(bound)); }, QStringLiteral("DocumentGmailDrafts"));
}

QCoro::Task<void> DocumentGmailDrafts::connectAccount(Bound bound)
{
    QString token;
    bool hasToken = false;
    // Takes everything as parameters because a coroutine lambda's captures live in the lambda
    // object, not in the coroutine's frame. The two references point to locals of the caller,
    // which stays suspended meanwhile.
    auto fetching = [](std::function<QCoro::Task<QString>()> validToken, QString& into, bool& got) -> QCoro::Task<void> {
        try {
            into = co_await validToken();
            got = true;
        } catch (...) {
        }
    };
    co_await bound(fetching(environment_.validToken, token, hasToken));
    // A failed fetch was swallowed above and shows only here, where connecting ends quietly.
    if (!hasToken)
        co_return;
    const std::optional<QUrl> page = IntegrationService::connectURL(IntegrationService::IntegrationProvider::google, token);
    if (!page)
        co_return;
    if (environment_.openConnect)
        environment_.openConnect(*page);
    else
        IntegrationService::openConnect(*page);
}

// Runs after each change and may run often. It first loads the sync setting if needed, then brings
// the catch-up in line with the current key.
void DocumentGmailDrafts::follow()
{
    const bool email = isEmailDocument();
    GmailDraftSyncSetting* setting = syncSetting();
    // Only the step from no email document to an email document triggers a load, so repeated
    // changes to one email do not start more.
    if (email && !wasEmailDocument_ && setting && !setting->isLoaded() && environment_.client) {
        const std::shared_ptr<APIClient> client = environment_.client;
        detach(
            setting, [setting, client](Bound bound) -> QCoro::Task<void> {
                auto loading = setting->load(*client);
                co_await bound(std::move(loading));
            },
            QStringLiteral("DocumentGmailDrafts"));
    }
    wasEmailDocument_ = email;

    const std::optional<QString> key = catchUpKey();
    // An unchanged key leaves a running catch-up alone. It also means a failed one is not tried
    // again until the key changes, for instance when sync is switched off and on.
    if (key == lastCatchUpKey_)
        return;
    lastCatchUpKey_ = key;
    if (catchUpCancelled_)
        *catchUpCancelled_ = true;
    catchUpCancelled_.reset();
    if (!key || !environment_.client)
        return;
    // Each catch-up gets its own flag, so cancelling an old one cannot touch its successor.
    auto cancelled = std::make_shared<bool>(false);
    catchUpCancelled_ = cancelled;
    detach(
        this, [this, cancelled](Bound bound) { return catchUp(std::move(bound), cancelled); },
        QStringLiteral("DocumentGmailDrafts"));
}

QCoro::Task<void> DocumentGmailDrafts::catchUp(Bound bound, std::shared_ptr<bool> cancelled)
{
    // Asked again, as the state may have moved on since follow() started this.
    const std::optional<QString> key = catchUpKey();
    if (!key || !environment_.client)
        co_return;
    if (catchUpFailed_) {
        catchUpFailed_ = false;
        emit catchUpFailedChanged();
    }
    std::optional<QUrl> address;
    if (!catchUpSaver_->isSaving()) {
        const std::shared_ptr<APIClient> client = environment_.client;
        QString assetId = *key;
        auto saving = catchUpSaver_->save(*client, std::move(assetId), GmailDraftSaveRequest{});
        co_await bound(std::move(saving));
        address = gmailSavedAddress(*catchUpSaver_);
    }
    // The key has changed during the save, so its outcome must not mark the document or the
    // failure state.
    if (*cancelled)
        co_return;
    if (address)
        caughtUpAssetId_ = *key;
    // A leftover prompt counts as failure unless this document is already recorded as caught up.
    const bool failed = caughtUpAssetId_ != key && catchUpSaver_->prompt().has_value();
    if (failed != catchUpFailed_) {
        catchUpFailed_ = failed;
        emit catchUpFailedChanged();
    }
    // The prompt has served its purpose once the failure flag is set.
    catchUpSaver_->setPrompt(std::nullopt);
    if (address)
        follow();
}

} // namespace keldra
