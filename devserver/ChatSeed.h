#pragma once

#include <chrono>
#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// The seeded conversation whose long history spans several days, the one with tool calls and a
// document card, and the one bound to the demo meeting's transcript.
inline constexpr const char* seededLongChatId = "conv-seed-0000";
inline constexpr const char* seededToolChatId = "conv-seed-0001";
inline constexpr const char* seededMemoryChatId = "conv-demo-memory";

// Writes the messages of the seeded chats, dated back from `now`, and the memory chat's conversation
// (an item of the adapter too, so that it takes renames).
void seedChats(ShapeLog& log, Store& store, const std::string& userId, std::chrono::system_clock::time_point now);

} // namespace keldra::devserver
