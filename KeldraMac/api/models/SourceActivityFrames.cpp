/*
 * Converts loudness frames to and from their three-key JSON object, carrying each byte list as
 * Base64 text because a JSON string cannot hold raw bytes.
 */
#include "SourceActivityFrames.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

QByteArray bytesFromBase64(const QString& text)
{
    // Strict decoding makes one stray character fail the whole text; Qt's default mode would skip
    // it and misplace the frames after it.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return *decoded;
}

QString base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

void from_json(const json::Json& j, SourceActivityFrames& frames)
{
    frames.firstFrame = json::required<qint64>(j, "i");
    frames.mic = bytesFromBase64(json::required<QString>(j, "m"));
    frames.sys = bytesFromBase64(json::required<QString>(j, "s"));
}

void to_json(json::Json& j, const SourceActivityFrames& frames)
{
    j = json::Json::object();
    json::put(j, "i", frames.firstFrame);
    json::put(j, "m", base64Text(frames.mic));
    json::put(j, "s", base64Text(frames.sys));
}

} // namespace keldra
