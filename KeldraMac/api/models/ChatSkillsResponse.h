#pragma once

#include "ChatSkillState.h"

#include <vector>

namespace keldra {

// The backend's skills for one compose box, in display order. Strict: one skill that does not
// decode fails the whole reply.
struct ChatSkillsResponse {
    std::vector<ChatSkillState> skills;

    bool operator==(const ChatSkillsResponse&) const = default;
};

void from_json(const json::Json& j, ChatSkillsResponse& response);
void to_json(json::Json& j, const ChatSkillsResponse& response);

} // namespace keldra
