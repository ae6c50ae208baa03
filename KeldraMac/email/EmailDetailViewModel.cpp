/*
 * Runs the requests behind one opened email and turns their replies into state and change signals.
 * Reads of the email and of its conversation note a counter before they wait and drop the reply if
 * the counter has moved since, which is how a newer request or stop() overrides an older one. The
 * first conversation page replaces the message list, and later pages extend it at either end.
 * Exceptions are caught beside the reply and stored as failures for the screen to show, except for
 * the capabilities, the flag's first read and further pages, where they only leave a value empty
 * or unchanged.
 */
#include "email/EmailDetailViewModel.h"

#include "api/catalog/EmailServing.h"
#include "core/AwaitInto.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "logging/RemoteLog.h"

#include <QSet>

namespace keldra {

// The three factories set the state together with the one field that belongs to it, so
// loadedDetail() gives null unless the state is loaded.
EmailDetailViewModel::Load EmailDetailViewModel::Load::loaded(EmailDetail detail)
{
    Load load;
    load.state = State::loaded;
    load.detail = std::move(detail);
    return load;
}

EmailDetailViewModel::Load EmailDetailViewModel::Load::unavailable(EmailUnavailable unavailable)
{
    Load load;
    load.state = State::unavailable;
    load.unavailableEmail = std::move(unavailable);
    return load;
}

EmailDetailViewModel::Load EmailDetailViewModel::Load::failed(EmailFailure failure)
{
    Load load;
    load.state = State::failed;
    load.failure = std::move(failure);
    return load;
}

EmailDetailViewModel::EmailDetailViewModel(EmailRef ref, std::optional<QString> knownGmailThreadId,
                                           std::optional<QString> query, QObject* parent)
    : QObject(parent)
    , ref_(std::move(ref))
    , knownGmailThreadId_(std::move(knownGmailThreadId))
    , query_(std::move(query))
{
}

EmailDetailViewModel::~EmailDetailViewModel() = default;

QCoro::Task<void> EmailDetailViewModel::start()
{
    const Bound bound(this);
    // Both tasks are created before the first await, so the two requests overlap instead of
    // running one after the other.
    auto reading = reload();
    auto capabilities = loadCapabilities();
    co_await bound(std::move(reading));
    co_await bound(std::move(capabilities));
    startHighlights();
}

void EmailDetailViewModel::stop()
{
    // Moving the generations on makes the comparison after a pending await fail, so a late email
    // or conversation reply is dropped without a signal.
    ++highlightToken_;
    ++generation_;
    ++conversationGeneration_;
    ++pollToken_;
}

void EmailDetailViewModel::setLoad(Load load)
{
    if (storeIfChanged(load_, std::move(load)))
        Q_EMIT loadChanged();
}

QCoro::Task<void> EmailDetailViewModel::reload()
{
    // The local shared pointer keeps the service alive while the coroutine is suspended, even if
    // setService() replaces the member.
    const auto service = service_;
    if (!service)
        co_return;
    // With two reloads under way the first holds 1 and the second 2; generation_ is then 2, so
    // only the second reply is stored.
    const int generation = ++generation_;
    setLoad({});
    const Bound bound(this);
    std::optional<EmailReadResult> result;
    std::exception_ptr failure;
    auto reading = keepingFailure(awaitInto(service->readEmail(ref_.accountId, ref_.messageId), result), failure);
    co_await bound(std::move(reading));
    if (generation != generation_)
        co_return;
    // result is filled only when nothing was thrown, so the failure has to be tested before result
    // is dereferenced.
    if (failure)
        setLoad(Load::failed(EmailFailure::from(failure)));
    else
        applyRead(*result);
}

void EmailDetailViewModel::applyRead(const EmailReadResult& result)
{
    if (const EmailDetail* detail = result.ok()) {
        // Highlights belong to one body revision: a reload that brings the same revision keeps
        // them. They are cleared before setLoad, so listeners of loadChanged do not meet a new
        // body with old highlights.
        if (highlightedRevision_ != detail->bodyRevision)
            setHighlights({}, std::nullopt);
        setLoad(Load::loaded(*detail));
    } else {
        setHighlights({}, std::nullopt);
        setLoad(Load::unavailable(*result.unavailable()));
    }
}

QCoro::Task<void> EmailDetailViewModel::loadCapabilities()
{
    const auto service = service_;
    if (!service)
        co_return;
    const Bound bound(this);
    std::optional<EmailCapabilities> capabilities;
    std::exception_ptr failure;
    auto reading = keepingFailure(awaitInto(service->emailCapabilities(), capabilities), failure);
    co_await bound(std::move(reading));
    // A failed read clears capabilities known from before, and the flag is then not asked for.
    if (storeIfChanged(capabilities_, failure ? std::nullopt : capabilities))
        Q_EMIT capabilitiesChanged();
    if (!capabilities_ || !capabilities_->interest)
        co_return;
    std::optional<EmailFlagState> flag;
    std::exception_ptr flagFailure;
    auto flagReading = keepingFailure(awaitInto(service->emailFlag(ref_.accountId, ref_.messageId), flag), flagFailure);
    co_await bound(std::move(flagReading));
    // The busy mark and the last failure are passed back as they are. A failed read leaves the
    // flag unknown, and toggleFlag() does nothing while it is.
    setFlagState(flag ? std::optional<bool>(flag->flagged) : std::nullopt, isFlagBusy_, flagFailure_);
}

std::optional<QString> EmailDetailViewModel::conversationThreadId() const
{
    // Once the email is loaded its own thread id counts; the id given at construction serves until
    // then, or when loading fails.
    if (const EmailDetail* detail = load_.loadedDetail())
        return detail->gmailThreadId;
    return knownGmailThreadId_;
}

QCoro::Task<void> EmailDetailViewModel::loadConversation()
{
    const auto service = service_;
    const auto threadId = conversationThreadId();
    if (!service || !threadId || conversationLoad_.state == ConversationLoad::State::loading)
        co_return;
    const int generation = ++conversationGeneration_;
    conversationLoad_ = {ConversationLoad::State::loading, std::nullopt, std::nullopt};
    Q_EMIT conversationChanged();
    const Bound bound(this);
    std::optional<EmailConversationResult> result;
    std::exception_ptr failure;
    // The first page is asked for by message id without a cursor, further pages by cursor without
    // a message id.
    auto page = awaitInto(service->emailConversation(ref_.accountId, *threadId, ref_.messageId, std::nullopt), result);
    auto reading = keepingFailure(std::move(page), failure);
    co_await bound(std::move(reading));
    if (generation != conversationGeneration_)
        co_return;
    if (failure)
        conversationLoad_ = {ConversationLoad::State::failed, std::nullopt, EmailFailure::from(failure)};
    else
        applyFirstPage(*result);
    Q_EMIT conversationChanged();
}

void EmailDetailViewModel::applyFirstPage(const EmailConversationResult& result)
{
    // Only the load state changes here: messages, total and cursors from an earlier load stay as
    // they were.
    if (const EmailConversationUnavailable* unavailable = result.unavailable()) {
        conversationLoad_ = {ConversationLoad::State::unavailable, *unavailable, std::nullopt};
        return;
    }
    const EmailConversation& page = *result.ok();
    conversation_ = page.messages;
    conversationTotal_ = page.totalMessages;
    earlierCursor_ = page.previousCursor;
    laterCursor_ = page.nextCursor;
    conversationLoad_ = {ConversationLoad::State::loaded, std::nullopt, std::nullopt};
}

QCoro::Task<void> EmailDetailViewModel::loadMoreConversation(std::optional<QString> cursor, bool earlier)
{
    const auto service = service_;
    const auto threadId = conversationThreadId();
    if (!service || !cursor || !threadId || isLoadingMoreConversation_)
        co_return;
    // Read but not advanced, because the page joins the current conversation. A first page
    // requested meanwhile advances the counter and makes this reply out of date.
    const int generation = conversationGeneration_;
    isLoadingMoreConversation_ = true;
    Q_EMIT conversationChanged();
    const Bound bound(this);
    std::optional<EmailConversationResult> result;
    std::exception_ptr failure;
    auto page = awaitInto(service->emailConversation(ref_.accountId, *threadId, std::nullopt, *cursor), result);
    auto reading = keepingFailure(std::move(page), failure);
    co_await bound(std::move(reading));
    if (generation != conversationGeneration_)
        co_return;
    // A failed or unavailable page leaves the messages and the cursor alone, so the same page can
    // be asked for again.
    if (!failure && result->ok())
        applyMorePage(*result->ok(), earlier);
    isLoadingMoreConversation_ = false;
    Q_EMIT conversationChanged();
}

// Repeats of shown messages, and repeats within the page, are dropped.
void EmailDetailViewModel::applyMorePage(const EmailConversation& page, bool earlier)
{
    QSet<QString> seen;
    for (const EmailConversationMessage& shown : conversation_)
        seen.insert(shown.id());
    std::vector<EmailConversationMessage> kept;
    for (const EmailConversationMessage& message : page.messages) {
        if (seen.contains(message.id()))
            continue;
        seen.insert(message.id());
        kept.push_back(message);
    }
    // With 3 and 4 shown, an earlier page of 1, 2, 3 keeps 1 and 2 and gives 1, 2, 3, 4. Only the
    // cursor of the extended end moves; the other end still continues from where it was.
    if (earlier) {
        kept.insert(kept.end(), conversation_.begin(), conversation_.end());
        conversation_ = std::move(kept);
        earlierCursor_ = page.previousCursor;
    } else {
        conversation_.insert(conversation_.end(), kept.begin(), kept.end());
        laterCursor_ = page.nextCursor;
    }
}

void EmailDetailViewModel::setFlagState(std::optional<bool> flagged, bool busy, std::optional<EmailFailure> failure)
{
    bool changed = storeIfChanged(isFlagged_, flagged);
    // The store stands left of the || so that it runs even when an earlier field changed; with the
    // operands swapped it would be skipped.
    changed = storeIfChanged(isFlagBusy_, busy) || changed;
    changed = storeIfChanged(flagFailure_, std::move(failure)) || changed;
    if (changed)
        Q_EMIT flagChanged();
}

QCoro::Task<void> EmailDetailViewModel::toggleFlag()
{
    const auto service = service_;
    // An unknown flag has no value to invert, and the busy mark holds back a second change until
    // the first is answered.
    if (!service || !isFlagged_ || isFlagBusy_)
        co_return;
    const bool old = *isFlagged_;
    // Shown at once, put back when the change fails.
    setFlagState(!old, true, std::nullopt);
    const Bound bound(this);
    std::exception_ptr failure;
    auto changing = keepingFailure(service->setEmailFlag(ref_.accountId, ref_.messageId, !old), failure);
    co_await bound(std::move(changing));
    if (failure)
        setFlagState(old, false, EmailFailure::from(failure));
    else
        setFlagState(isFlagged_, false, std::nullopt);
}

} // namespace keldra
