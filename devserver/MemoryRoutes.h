#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class MemoryJobs;
class Router;
class Store;
class UploadSigner;

// Memories and text notes of the signed-in user under "/api/private/mobile/memories", listed a page at
// a time and kept in the store's own tables; audio goes to storage through signed upload addresses. New text notes and
// every change of a memory also reach its row of the shape service. Summaries and transcript rebuilds
// run as `jobs`.
void addMemoryRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes, MemoryJobs& jobs);

// A memory of the demo account's seed. A text note ("text-note") keeps `text` as its notes, a
// recording as its summary.
struct SeededMemory {
    std::string id;
    std::string title;
    std::string captureType;
    std::string createdAt;
    std::string text;
    std::optional<std::int64_t> durationSeconds;
    bool isFavorite = false;
    bool undated = false; // its shape row carries no date
    std::optional<std::string> deletedAt;
    std::optional<std::string> meeting; // the meeting JSON text
};

// The user's live memories as list items, the most recently changed first.
nlohmann::ordered_json newestMemoryItems(Store& store, const std::string& userId, std::int64_t limit);
// Stores the memories for the user; an id already stored keeps what it has.
void storeSeededMemories(Store& store, const std::string& userId, const std::vector<SeededMemory>& memories);
// Every recorded meeting of the user without audio gets the seed's recording (one stored object),
// so a seeded memory plays.
void giveSeededMeetingsAudio(Store& store, const std::string& userId);

} // namespace keldra::devserver
