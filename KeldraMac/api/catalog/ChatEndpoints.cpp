#include "api/catalog/ChatEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

// Paths are built before the await: g++ 12 mishandles temporaries inside a co_await operand.
QCoro::Task<ChatStartResponse> ChatEndpoints::startChat(ChatStartRequest body) const
{
    co_return co_await client_.post<ChatStartResponse>(QStringLiteral("/api/private/chat"), std::move(body));
}

QCoro::Task<ChatStopAnswer> ChatEndpoints::stopChat(QString conversationId) const
{
    QString path = QStringLiteral("/api/private/mobile/chat/") + APIClient::pathSegment(conversationId)
        + QStringLiteral("/stop");
    co_return co_await client_.post<ChatStopAnswer>(std::move(path), ChatStopBody{});
}

QCoro::Task<JobStatusResponse> ChatEndpoints::jobStatus(QString jobId) const
{
    QString path = QStringLiteral("/api/private/mobile/chat/job/") + APIClient::pathSegment(jobId);
    co_return co_await client_.get<JobStatusResponse>(std::move(path));
}

} // namespace keldra
