/*
 * Turns each chat call into one request of the shared client and returns the decoded reply whole;
 * errors reach the caller as thrown.
 */
#include "api/catalog/ChatEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

// Requests are named before the await: g++ 12 mishandles temporaries inside a co_await operand.
QCoro::Task<ChatStartResponse> ChatEndpoints::startChat(ChatStartRequest body) const
{
    auto sending = client_.post<ChatStartResponse>(QStringLiteral("/api/private/chat"), std::move(body));
    co_return co_await std::move(sending);
}

QCoro::Task<ChatStopAnswer> ChatEndpoints::stopChat(QString conversationId) const
{
    QString path = QStringLiteral("/api/private/mobile/chat/") + APIClient::pathSegment(conversationId)
        + QStringLiteral("/stop");
    // Stopping is keyed by the conversation, whereas jobStatus takes a job id; the two ids are not
    // interchangeable, so a caller that does both must keep both.
    auto sending = client_.post<ChatStopAnswer>(std::move(path), ChatStopBody());
    co_return co_await std::move(sending);
}

QCoro::Task<JobStatusResponse> ChatEndpoints::jobStatus(QString jobId) const
{
    QString path = QStringLiteral("/api/private/mobile/chat/job/") + APIClient::pathSegment(jobId);
    auto asking = client_.get<JobStatusResponse>(std::move(path));
    co_return co_await std::move(asking);
}

} // namespace keldra
