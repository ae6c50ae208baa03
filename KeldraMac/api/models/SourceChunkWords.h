#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One word from the on-device engine, in milliseconds from the start of its chunk's audio.
struct SourceTimedWord {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    // The engine segment the word belongs to; the key is left out when absent.
    std::optional<qint64> seg;

    bool operator==(const SourceTimedWord&) const = default;
};

// The timed words of one transcribed chunk.
struct SourceChunkWords {
    // "chunk-" and the decimal chunk index.
    QString chunkId;
    // The chunk's start on the recording time line.
    qint64 chunkStartMs = 0;
    QString granularity = QStringLiteral("word");
    std::vector<SourceTimedWord> words;

    bool operator==(const SourceChunkWords&) const = default;
};

void from_json(const json::Json& j, SourceTimedWord& word);
void to_json(json::Json& j, const SourceTimedWord& word);
void from_json(const json::Json& j, SourceChunkWords& chunk);
void to_json(json::Json& j, const SourceChunkWords& chunk);

} // namespace keldra
