#pragma once

#include "devserver/ShapeLog.h"

#include <chrono>
#include <string>
#include <vector>

namespace keldra::devserver {

// The seeded conversation whose long history spans several days, the one with tool calls and a
// document card, the one bound to the demo meeting's transcript, and the one over three days whose
// answers hold every kind of answer row the stored messages make, with a document card.
inline constexpr const char* seededLongChatId = "conv-seed-0000";
inline constexpr const char* seededToolChatId = "conv-seed-0001";
inline constexpr const char* seededMemoryChatId = "conv-seed-0002";
inline constexpr const char* seededRowsChatId = "conv-seed-0003";

// Writes the messages of the seeded chats, dated back from `now`, and binds the memory chat's row
// among the seeded `conversations`, which the caller then stores.
void seedChats(ShapeLog& log, const std::string& userId, std::vector<ShapeLog::Row>& conversations,
    std::chrono::system_clock::time_point now);

} // namespace keldra::devserver
