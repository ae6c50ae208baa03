/*
 * Writes an audio upload announcement as JSON and maps the audio kind to and from its text.
 */
#include "MemoryAudioUploadRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace memory_audio_kind {

QString toRaw(MemoryAudioKind kind)
{
    switch (kind) {
    case MemoryAudioKind::recording:
        return QStringLiteral("recording");
    case MemoryAudioKind::sources:
        return QStringLiteral("sources");
    }
    return {};
}

std::optional<MemoryAudioKind> fromRaw(const QString& raw)
{
    // Comparing with toRaw keeps each spelling in one place. A new kind must join this list too,
    // or its text would not be read back.
    for (const auto kind : {MemoryAudioKind::recording, MemoryAudioKind::sources}) {
        if (raw == toRaw(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace memory_audio_kind

void to_json(json::Json& j, const MemoryAudioUploadRequest& request)
{
    j = json::Json::object();
    json::put(j, "filename", request.filename);
    json::put(j, "size", request.size);
    json::put(j, "kind", memory_audio_kind::toRaw(request.kind));
}

} // namespace keldra
