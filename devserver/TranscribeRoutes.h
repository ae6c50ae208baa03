#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// One chunk as the transcription endpoint kept it, for tests to inspect.
struct TranscribedChunk {
    std::string sessionId;
    std::string chunkId;
    std::vector<std::pair<std::string, std::string>> headers; // as sent, without the bearer token
    std::string audio;                                        // the WAV file
    std::string transcript;                                   // the text answered

    // Case-insensitive header lookup.
    std::optional<std::string> header(const std::string& name) const;
};

// What the stand-in "hears" in a chunk: one fixed text, or a scripted text for a chunk index.
class TranscriptScript {
public:
    static constexpr const char* defaultText = "Let us go over the plan for the week.";

    void setFixedText(std::string text);
    void setChunkText(int chunkIndex, std::string text);
    std::string textFor(int chunkIndex) const;

private:
    mutable std::mutex mutex_;
    std::string fixedText_ = defaultText;
    std::map<int, std::string> chunkTexts_;
};

// POST "/api/private/transcribe": one WAV chunk of a recording, described by its headers, kept with
// them and its text; POST "/api/private/transcribe-manage": the commit that makes the memory's
// transcript from the sent lines or the kept chunks and brings its row to the shape service.
// The memory routes must be added first: the commit writes their tables.
void addTranscribeRoutes(Router& router, Store& store, ShapeLog& shapes, const TranscriptScript& script);

// The chunks kept for a memory, in chunk order.
std::vector<TranscribedChunk> transcribedChunks(Store& store, const std::string& memoryId);

} // namespace keldra::devserver
