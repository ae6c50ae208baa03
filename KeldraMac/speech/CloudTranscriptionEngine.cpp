/*
 * Sends a WAV chunk to the backend as a request body and returns the transcript from the reply.
 * The short transcribe forwards to the long one with an empty context; that one builds the
 * headers, copies the client into its own frame and awaits the endpoint. Headers carry the chunk's
 * identity, time range and audio format, plus encoded activity and session data when the context
 * has them.
 */
#include "speech/CloudTranscriptionEngine.h"

#include "api/catalog/SpeechEndpoints.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

// "v1;i=<first frame>;m=<mic>;s=<sys>", when both sources have one byte for every frame.
std::optional<QString> activityHeader(const std::optional<SourceActivityFrames>& activity)
{
    // The two byte strings are read frame by frame side by side, so unequal lengths would not line
    // up. An empty recording of activity counts as none.
    if (!activity || activity->mic.isEmpty() || activity->sys.size() != activity->mic.size())
        return std::nullopt;
    // With first frame 50, mic bytes 00 01 and sys bytes 01 00 this gives "v1;i=50;m=AAE=;s=AQA=".
    return QStringLiteral("v1;i=%1;m=%2;s=%3")
        .arg(activity->firstFrame)
        .arg(QString::fromLatin1(activity->mic.toBase64()), QString::fromLatin1(activity->sys.toBase64()));
}

// Base64 of the anchor's JSON with its keys sorted at every level; none when it cannot be encoded.
std::optional<QString> sessionHeader(const SourceSessionAnchor& anchor)
{
    try {
        json::Json encoded = anchor;
        // Parsing into the default nlohmann type sorts the keys, because its objects are ordered
        // maps; nested objects are sorted the same way.
        const nlohmann::json sorted = nlohmann::json::parse(encoded.dump());
        // Dumping throws on text that is not valid UTF-8, which the handler below turns into no
        // header.
        return QString::fromLatin1(QByteArray::fromStdString(sorted.dump()).toBase64());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

CloudTranscriptionEngine::CloudTranscriptionEngine(APIClient apiClient, QString memoryId, QString sessionId,
                                                   CloudTranscriptionModel model)
    : apiClient_(std::move(apiClient)), memoryId_(std::move(memoryId)), sessionId_(std::move(sessionId)), model_(model)
{
}

QCoro::Task<QString> CloudTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                          double chunkStart, double chunkEnd)
{
    // An empty context leaves out both source headers.
    return transcribe(std::move(wavData), chunkIndex, chunkStart, chunkEnd, ChunkSourceContext{});
}

QCoro::Task<QString> CloudTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                          double chunkStart, double chunkEnd,
                                                          ChunkSourceContext context)
{
    // Everything the call needs lives in its own frame: the engine may go before the reply comes.
    std::map<QString, QString> headers = chunkHeaders(chunkIndex, chunkStart, chunkEnd, context);
    const APIClient client = apiClient_;
    const SpeechEndpoints endpoints(client);
    auto sending = endpoints.transcribe(std::move(wavData), std::move(headers));
    const TranscriptionResponse response = co_await std::move(sending);
    co_return response.transcript;
}

std::map<QString, QString> CloudTranscriptionEngine::chunkHeaders(std::int64_t chunkIndex, double chunkStart,
                                                                  double chunkEnd,
                                                                  const ChunkSourceContext& context) const
{
    // Rate and channel count are fixed texts and the audio is not inspected here, so callers must
    // pass 16 kHz mono data.
    std::map<QString, QString> headers{
        {QStringLiteral("Content-Type"), QStringLiteral("audio/wav")},
        {QStringLiteral("X-Chunk-Id"), QStringLiteral("chunk-%1").arg(chunkIndex)},
        {QStringLiteral("X-Session-Id"), sessionId_},
        {QStringLiteral("X-Memory-Id"), memoryId_},
        {QStringLiteral("X-Chunk-Start"), secondsText(chunkStart)},
        {QStringLiteral("X-Chunk-End"), secondsText(chunkEnd)},
        {QStringLiteral("X-Sample-Rate"), QStringLiteral("16000")},
        {QStringLiteral("X-Audio-Channels"), QStringLiteral("1")},
    };
    // For chirp3 the header is left out altogether; other models are named.
    if (model_ != CloudTranscriptionModel::chirp3)
        headers.emplace(QStringLiteral("X-Model"), transcription_settings::rawValue(model_));
    const std::optional<QString> activity = activityHeader(context.activity);
    // The session anchor travels only together with activity: without usable activity it is left
    // out even when the context has one.
    if (!activity)
        return headers;
    headers.emplace(QStringLiteral("X-Source-Activity"), *activity);
    if (context.session) {
        // An anchor that cannot be encoded costs just its own header, and the chunk is still sent.
        if (const std::optional<QString> session = sessionHeader(*context.session))
            headers.emplace(QStringLiteral("X-Source-Session"), *session);
    }
    return headers;
}

QString CloudTranscriptionEngine::secondsText(double seconds)
{
    // The 'f' format avoids exponents, so very large or small values are written out in digits.
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    // A whole number such as 10 comes out as "10" and gets ".0", while 0.5 stays as it is.
    // Infinity and NaN are words, so they get no suffix.
    if (std::isfinite(seconds) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace keldra
