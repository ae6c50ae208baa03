/*
 * Asks the service which passages of the loaded body answer the search the email was opened with,
 * and keeps the reply together with the body revision it was made for. startHighlights numbers
 * each run and detaches fetchHighlights, which checks its conditions, waits for the reply and
 * passes it to highlightOutcome to be stored. drawnHighlights then gives out passages only for a
 * body of that same revision. Runs that stop early for want of an offer, a body or a query write
 * their reason to the remote log.
 */
#include "email/EmailDetailViewModel.h"

#include "api/catalog/EmailServing.h"
#include "core/AwaitInto.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "logging/RemoteLog.h"

namespace keldra {

namespace {

// The failure's case and its value, for the remote log.
QString readableFailure(const EmailFailure& failure)
{
    using K = EmailFailure::Kind;
    const QString flag = failure.flag() ? QStringLiteral("true") : QStringLiteral("false");
    switch (failure.kind()) {
    case K::threadUnavailable:
        return QStringLiteral("threadUnavailable(deleted: ") + flag + u')';
    case K::invalidRequest:
        return QStringLiteral("invalidRequest(") + failure.text() + u')';
    case K::network:
        return QStringLiteral("network(retryable: ") + flag + u')';
    case K::disabled:
        return QStringLiteral("disabled");
    case K::noAccounts:
        return QStringLiteral("noAccounts");
    case K::accountNotFound:
        return QStringLiteral("accountNotFound");
    case K::meaningUnavailable:
        return QStringLiteral("meaningUnavailable");
    case K::bodyChanged:
        return QStringLiteral("bodyChanged");
    case K::operationConflict:
        return QStringLiteral("operationConflict");
    case K::interestUnavailable:
        return QStringLiteral("interestUnavailable");
    case K::notReadable:
        return QStringLiteral("notReadable");
    case K::unauthorized:
        return QStringLiteral("unauthorized");
    }
    // Reached only by a kind outside the cases above, which then logs as an empty string.
    return {};
}

} // namespace

void EmailDetailViewModel::setHighlights(std::vector<EmailHighlight> highlights, std::optional<QString> revision)
{
    bool changed = storeIfChanged(highlights_, std::move(highlights));
    // The store stands left of || so that it runs even when the highlights have already changed;
    // swapped, a new revision could go unsaved.
    changed = storeIfChanged(highlightedRevision_, std::move(revision)) || changed;
    if (changed)
        Q_EMIT highlightsChanged();
}

void EmailDetailViewModel::startHighlights()
{
    // Raising the token makes every earlier run stale: its reply is dropped when it compares
    // tokens after the wait.
    const int token = ++highlightToken_;
    detach(this, [this, token](Bound bound) -> QCoro::Task<void> {
        auto fetching = fetchHighlights(token);
        co_await bound(std::move(fetching));
    }, QStringLiteral("[EmailDetail] highlights"));
}

QCoro::Task<void> EmailDetailViewModel::fetchHighlights(int token)
{
    const auto service = service_;
    if (!service)
        co_return;
    if (!capabilities_ || !capabilities_->offersHighlights()) {
        logHighlights(QStringLiteral("not offered by the server"));
        co_return;
    }
    const EmailDetail* detail = load_.loadedDetail();
    if (!detail) {
        logHighlights(QStringLiteral("no body to mark"));
        co_return;
    }
    const QString query = query_.value_or(QString()).trimmed();
    if (query.isEmpty()) {
        logHighlights(QStringLiteral("opened without a search"));
        co_return;
    }
    EmailHighlightRequest request{ref_, detail->bodyRevision, query};
    // Copied because the request is moved away below, while the revision is needed again to check
    // the reply.
    const QString revision = request.bodyRevision;
    const Bound bound(this);
    std::optional<EmailHighlightResponse> reply;
    std::exception_ptr failure;
    auto asking = keepingFailure(awaitInto(service->emailHighlights(std::move(request)), reply), failure);
    co_await bound(std::move(asking));
    if (failure) {
        logHighlights(QStringLiteral("request failed: ") + readableFailure(EmailFailure::from(failure)));
        co_return;
    }
    // Looked up afresh, since the detail read before the wait may have been replaced or unloaded
    // meanwhile.
    const EmailDetail* now = load_.loadedDetail();
    if (token != highlightToken_ || !now || now->bodyRevision != revision) {
        logHighlights(QStringLiteral("the body changed or the screen closed"));
        co_return;
    }
    if (const auto outcome = highlightOutcome(*reply, revision))
        logHighlights(*outcome);
}

std::optional<QString> EmailDetailViewModel::highlightOutcome(const EmailHighlightResponse& reply,
                                                              const QString& revision)
{
    // Any other state, or a reply for another revision, leaves the held highlights as they were.
    if (reply.state != QLatin1String("ok") || reply.bodyRevision != revision)
        return QStringLiteral("answered ") + reply.state;
    // A reply without a list is stored as an empty one, which clears marks left from an earlier
    // answer.
    setHighlights(reply.highlights.value_or(std::vector<EmailHighlight>{}), revision);
    // Relies on the caller having just checked that a detail is loaded. With five passages stored
    // and one not valid in the body, the log reads "marked 5 passages, 4 drawn".
    const auto drawn = drawnHighlights(*load_.loadedDetail());
    return QStringLiteral("marked %1 passages, %2 drawn").arg(highlights_.size()).arg(drawn.size());
}

void EmailDetailViewModel::logHighlights(const QString& outcome) const
{
    if (const auto log = RemoteLog::current())
        log->log(RemoteLog::Level::info, QStringLiteral("Highlights: ") + outcome, QStringLiteral("Email"), std::nullopt);
}

std::vector<EmailHighlight> EmailDetailViewModel::drawnHighlights(const EmailDetail& detail) const
{
    // Before the first answer the stored revision is empty and equals no body's revision, so
    // nothing is drawn.
    if (highlightedRevision_ != detail.bodyRevision)
        return {};
    std::vector<EmailHighlight> drawn;
    for (const EmailHighlight& highlight : highlights_)
        if (highlight.isValid(detail.body))
            drawn.push_back(highlight);
    return drawn;
}

} // namespace keldra
