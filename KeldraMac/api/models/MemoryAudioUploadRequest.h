#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Which audio of a memory is uploaded.
enum class MemoryAudioKind { recording, sources };

namespace memory_audio_kind {
QString toRaw(MemoryAudioKind kind);
// Only the exact lower-case texts.
std::optional<MemoryAudioKind> fromRaw(const QString& raw);
} // namespace memory_audio_kind

// Announces an audio upload; the answer names where the bytes go.
struct MemoryAudioUploadRequest {
    QString filename;
    // Bytes, when the file system reports them.
    std::optional<qint64> size;
    MemoryAudioKind kind = MemoryAudioKind::recording;
};

void to_json(json::Json& j, const MemoryAudioUploadRequest& request);

} // namespace keldra
