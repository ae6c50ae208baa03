#include "api/catalog/TranscriptionEndpoints.h"

#include "api/APIClient.h"
#include "api/APITransport.h"
#include "api/RequestBuilder.h"
#include "core/JsonCoder.h"

#include <QLocale>

#include <cmath>

namespace keldra {

namespace {

const QString transcribePath = QStringLiteral("/api/private/transcribe");

} // namespace

QString TranscriptionEndpoints::headerNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool plainInteger = std::isfinite(value) && !text.contains(QLatin1Char('.'))
                              && !text.contains(QLatin1Char('e'));
    if (plainInteger)
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<TranscriptionResponse> TranscriptionEndpoints::transcribe(TranscriptionChunk chunk) const
{
    URLRequest request;
    request.url = RequestBuilder::url(transcribePath, {});
    request.method = "POST";
    request.timeout = std::chrono::seconds(60);
    co_await client_.requestBuilder().authorize(request);
    RequestBuilder::applyClientHeaders(request);
    request.setValue("Content-Type", "audio/wav");
    request.setValue("X-Chunk-Id", chunk.chunkId.toUtf8());
    request.setValue("X-Session-Id", chunk.sessionId.toUtf8());
    request.setValue("X-Memory-Id", chunk.memoryId.toUtf8());
    request.setValue("X-Chunk-Start", headerNumber(chunk.chunkStart).toUtf8());
    request.setValue("X-Chunk-End", headerNumber(chunk.chunkEnd).toUtf8());
    request.setValue("X-Sample-Rate", QByteArray::number(chunk.sampleRate));
    request.setValue("X-Audio-Channels", QByteArray::number(chunk.channels));
    request.setValue("X-Model", chunk.model.toUtf8());
    request.body = std::move(chunk.wav);

    Endpoint endpoint;
    endpoint.method = HTTPMethod::post;
    endpoint.path = transcribePath;
    endpoint.retryPolicy = RetryPolicy::none();
    co_return co_await client_.transport().send<TranscriptionResponse>(std::move(request), std::move(endpoint));
}

} // namespace keldra
