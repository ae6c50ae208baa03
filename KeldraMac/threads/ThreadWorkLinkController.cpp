/*
 * Links dropped items to the open Thread and unlinks them again. The plain calls detach an
 * awaitable pass, which first needs an account key, then awaits the work with its failure caught,
 * sets the notice and reloads the Thread through the model. The notice and the two flags are the
 * state the screen reads, and their changes are told by signals.
 */
#include "threads/ThreadWorkLinkController.h"

#include "api/APIError.h"
#include "auth/AuthState.h"
#include "core/Detached.h"
#include "services/MacWorkLinks.h"
#include "services/WorkLinkError.h"
#include "threads/ThreadDetailViewModel.h"

namespace keldra {

namespace {

const QString workTag = QStringLiteral("[ThreadWork]");

// The title comes out through a reference, so the string must live until this task is done;
// linkUrls awaits it within the same loop turn.
QCoro::Task<void> linkOne(QString path, QString threadId, std::shared_ptr<APIClient> api, QString accountKey,
                          Defaults& defaults, MacWorkLinks::ProjectQuestion ask, QString& title)
{
    title = co_await MacWorkLinks::link(std::move(path), std::move(threadId), std::move(api), std::move(accountKey),
                                        defaults, std::move(ask));
}

// The failure's own sentence when it is one the user can act on, else the fallback.
QString failureText(const std::exception_ptr& failure, const QString& fallback)
{
    // An exception pointer can only be told apart by type once it is thrown again. It must not be
    // null, so callers test it first.
    try {
        std::rethrow_exception(failure);
    } catch (const WorkLinkError& error) {
        return error.userMessage();
    } catch (const APIError& error) {
        return error.userMessage();
    } catch (...) {
        return fallback;
    }
}

} // namespace

// Of the defaults only a reference is kept, so they must outlive the controller.
ThreadWorkLinkController::ThreadWorkLinkController(ThreadDetailViewModel* model, std::shared_ptr<APIClient> apiClient,
                                                   AccountKeyLookup signedInAccountKey, Defaults& defaults,
                                                   QObject* parent)
    : QObject(parent), model_(model), apiClient_(std::move(apiClient)),
      signedInAccountKey_(std::move(signedInAccountKey)), defaults_(defaults)
{
}

ThreadWorkLinkController::AccountKeyLookup ThreadWorkLinkController::signedInAccountKey(const AuthState& auth)
{
    // The account is looked up at every call, so a change of account shows in the next pass; once
    // the sign-in state is destroyed the lookup answers none.
    return [auth = QPointer<const AuthState>(&auth)]() -> std::optional<QString> {
        if (!auth)
            return std::nullopt;
        const auto account = auth->accountList().activeAccount();
        return account ? std::optional(account->key) : std::nullopt;
    };
}

void ThreadWorkLinkController::setDropTargeted(bool targeted)
{
    if (isDropTargeted_ == targeted)
        return;
    isDropTargeted_ = targeted;
    emit isDropTargetedChanged();
}

void ThreadWorkLinkController::linkDroppedItems(QList<QUrl> urls)
{
    // The list is copied into the pass, which goes on after this call has returned.
    detach(this, [this, urls](Bound) { return linkUrls(urls); }, workTag);
}

void ThreadWorkLinkController::unlinkWork(APIThreadWork::Linked item)
{
    detach(this, [this, item](Bound) { return unlink(item); }, workTag);
}

void ThreadWorkLinkController::dismissWorkNotice()
{
    if (!workNotice_)
        return;
    workNotice_.reset();
    emit workNoticeChanged();
}

std::optional<QString> ThreadWorkLinkController::accountKey() const
{
    // The model pointer empties itself when the model is destroyed, and calling an empty lookup
    // would throw.
    if (!apiClient_ || !model_ || !signedInAccountKey_)
        return std::nullopt;
    return signedInAccountKey_();
}

QCoro::Task<void> ThreadWorkLinkController::linkUrls(QList<QUrl> urls)
{
    // Read once, so all items of a drop are linked under the same account.
    const auto key = accountKey();
    if (!key || urls.isEmpty())
        co_return;
    // Set only after the early return above, which would otherwise leave it on.
    setLinking(true);
    const Bound bound(this);
    // Copied before the first await: later items still go to this Thread, whatever becomes of the
    // model.
    const QString threadId = model_->threadId();
    QStringList titles;
    std::optional<QString> lastFailure;
    for (const QUrl& url : urls) {
        // Only a file of this computer can be read and followed later; anything else is refused.
        if (!url.isLocalFile()) {
            lastFailure = notLocalText;
            continue;
        }
        QString title;
        std::exception_ptr failure;
        // An item's failure lands in the variable instead of ending the pass, so the next item is
        // still tried.
        auto linking = bound(keepingFailure(
            linkOne(url.toLocalFile(), threadId, apiClient_, *key, defaults_, projectQuestion_, title), failure));
        co_await std::move(linking);
        if (failure)
            lastFailure = failureText(failure, QStringLiteral("Couldn't link %1. Try again.").arg(url.fileName()));
        else
            titles.append(title);
    }
    // With two files linked and a web address between them refused, the notice is the refusal
    // alone, yet the Thread is still reloaded for the two.
    if (lastFailure)
        setWorkNotice({*lastFailure, true});
    else
        setWorkNotice({QStringLiteral("Linked ") + titles.join(QStringLiteral(", "))
                           + QStringLiteral(". Keldra follows its progress from your files."),
                       false});
    if (!titles.isEmpty()) {
        auto reloading = bound(reloadThread());
        co_await std::move(reloading);
    }
    setLinking(false);
}

QCoro::Task<void> ThreadWorkLinkController::unlink(APIThreadWork::Linked item)
{
    const auto key = accountKey();
    if (!key)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    auto unlinking = bound(keepingFailure(MacWorkLinks::unlink(item.id, apiClient_, *key, defaults_), failure));
    co_await std::move(unlinking);
    // After a failure the notice is the only change; the reload is skipped.
    if (failure) {
        setWorkNotice({failureText(failure, QStringLiteral("Couldn't unlink %1. Try again.").arg(item.title)), true});
        co_return;
    }
    setWorkNotice({QStringLiteral("Unlinked ") + item.title
                       + QStringLiteral(". What it already recorded stays on the timeline."),
                   false});
    auto reloading = bound(reloadThread());
    co_await std::move(reloading);
}

QCoro::Task<void> ThreadWorkLinkController::reloadThread()
{
    // Tested again, since the model can be destroyed during the awaits that came before.
    if (model_)
        co_await model_->load(false);
}

void ThreadWorkLinkController::setWorkNotice(WorkNotice notice)
{
    // Unlike the flags, a notice is announced even when it equals the one before.
    workNotice_ = std::move(notice);
    emit workNoticeChanged();
}

void ThreadWorkLinkController::setLinking(bool linking)
{
    if (isLinking_ == linking)
        return;
    isLinking_ = linking;
    emit isLinkingChanged();
}

} // namespace keldra
