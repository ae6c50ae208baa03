#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// What a media file's container tells of itself, read with libavformat.
struct MediaMetadata {
    // Finite and greater than 0, else none.
    std::optional<double> durationSeconds;
    // The container's "creation_time" tag (M4A and MOV write one), when it parses as a date.
    std::optional<Timestamp> creationDate;
};

class MediaMetadataReader {
public:
    // Never fails: a file that cannot be opened gives neither. Blocking: call it off the main thread.
    static MediaMetadata read(const QString& path);
};

} // namespace keldra
