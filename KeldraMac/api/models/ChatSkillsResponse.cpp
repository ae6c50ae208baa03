/*
 * Reads and writes the skills reply as an object with one "skills" array, leaving each element to
 * ChatSkillState's own coding.
 */
#include "ChatSkillsResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ChatSkillsResponse& response)
{
    response.skills = json::required<std::vector<ChatSkillState>>(j, "skills");
}

void to_json(json::Json& j, const ChatSkillsResponse& response)
{
    j = json::Json::object();
    json::put(j, "skills", response.skills);
}

} // namespace keldra
