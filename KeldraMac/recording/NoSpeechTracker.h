#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace keldra {

// Which transcribed chunks of a recording held speech, and how long it has been silent.
struct NoSpeechTracker {
    struct Chunk {
        double start = 0;
        double end = 0;
        bool isSpeech = false;

        bool operator==(const Chunk&) const = default;
    };

    // One entry per chunk whose transcript arrived; a later result for an index replaces it.
    std::map<std::int64_t, Chunk> chunks;
    // Recording time at which the user last chose to keep recording.
    double keptAt = 0;

    // The latest end of a chunk that held speech.
    std::optional<double> lastSpeechEnd() const;
    // Seconds of transcribed chunks without speech after both t and the last speech.
    double silentSeconds(double since) const;
    // Never lowers keptAt.
    void keep(double duration);
    // Speech is at least three distinct words, ignoring a leading "[...]" tag on each line.
    static bool hasSpeech(const QString& text);
};

} // namespace keldra
