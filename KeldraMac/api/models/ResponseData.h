#pragma once

#include "AgentProgress.h"
#include "NotebookCard.h"
#include "ToolUseItem.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The structured payload of an answer.
struct ResponseData {
    std::optional<QString> content;
    std::optional<QString> text;
    std::optional<QString> response;
    std::optional<QString> reasoning;
    std::optional<QString> proposed;
    std::optional<QString> question;
    std::optional<QString> summary;
    std::optional<std::vector<QString>> mainPoints;
    std::optional<std::vector<QString>> actionItems;
    std::optional<std::vector<QString>> followUp;
    std::optional<std::vector<ToolUseItem>> toolUses;
    std::optional<QString> type;
    std::optional<QString> model;
    std::optional<AgentProgress> agentProgress;
    std::optional<NotebookCard> notebookCard;

    bool operator==(const ResponseData&) const = default;
};

// Strict but for `agentProgress` and `notebookCard`: one of those that does not decode is
// dropped and the rest of the payload kept.
void from_json(const json::Json& j, ResponseData& data);

} // namespace keldra
