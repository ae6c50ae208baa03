#include "api/catalog/TranscriptionEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<TranscriptionResponse> TranscriptionEndpoints::transcribe(
    QByteArray wavData, std::map<QString, QString> headers) const
{
    headers[QStringLiteral("Content-Type")] = QStringLiteral("audio/wav");
    co_return co_await client_.postData<TranscriptionResponse>(
        QStringLiteral("/api/private/transcribe"), std::move(wavData), std::move(headers));
}

QCoro::Task<TranscriptCommitResponse> TranscriptionEndpoints::commitTranscript(TranscriptCommitRequest request) const
{
    co_return co_await client_.post<TranscriptCommitResponse>(
        QStringLiteral("/api/private/transcribe-manage"), std::move(request));
}

QCoro::Task<TranscriptCommitResponse> TranscriptionEndpoints::commitTranscript(json::Json request) const
{
    co_return co_await client_.post<TranscriptCommitResponse>(
        QStringLiteral("/api/private/transcribe-manage"), std::move(request));
}

} // namespace keldra
