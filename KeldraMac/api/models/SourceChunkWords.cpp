/*
 * Maps timed words, and the chunk that holds them, to and from JSON objects. The chunk's list is
 * converted through the word functions here, so one word that cannot be read fails its whole
 * chunk.
 */
#include "SourceChunkWords.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, SourceTimedWord& word)
{
    word.startMs = json::required<qint64>(j, "startMs");
    word.endMs = json::required<qint64>(j, "endMs");
    word.text = json::required<QString>(j, "text");
    word.seg = json::optional<qint64>(j, "seg");
}

void to_json(json::Json& j, const SourceTimedWord& word)
{
    j = json::Json::object();
    json::put(j, "startMs", word.startMs);
    json::put(j, "endMs", word.endMs);
    json::put(j, "text", word.text);
    json::put(j, "seg", word.seg);
}

void from_json(const json::Json& j, SourceChunkWords& chunk)
{
    chunk.chunkId = json::required<QString>(j, "chunkId");
    // Word times stay relative to the chunk and are not shifted here: a word at 250 in a chunk
    // starting at 30000 lies at 30250 on the recording.
    chunk.chunkStartMs = json::required<qint64>(j, "chunkStartMs");
    chunk.granularity = json::required<QString>(j, "granularity");
    chunk.words = json::required<std::vector<SourceTimedWord>>(j, "words");
}

void to_json(json::Json& j, const SourceChunkWords& chunk)
{
    j = json::Json::object();
    json::put(j, "chunkId", chunk.chunkId);
    json::put(j, "chunkStartMs", chunk.chunkStartMs);
    json::put(j, "granularity", chunk.granularity);
    json::put(j, "words", chunk.words);
}

} // namespace keldra
