#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One point of context a prompt rests on. Strict: "label" and "content" required.
struct ContextPoint {
    QString label;
    QString content;
    std::optional<QString> sourceQuote;

    bool operator==(const ContextPoint&) const = default;
};

// The structured form of a generated prompt. Strict: a mistyped member fails it.
struct ActionPromptDetail {
    std::optional<QString> instruction;
    std::optional<std::vector<ContextPoint>> contextPoints;
    std::optional<std::vector<QString>> delegates;
    std::optional<std::vector<QString>> outputRequirements;

    bool operator==(const ActionPromptDetail&) const = default;
};

// People and documents a prompt refers to. Lenient: each list that fails is reported and absent.
struct ActionMentions {
    struct PersonMention {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> role;

        bool operator==(const PersonMention&) const = default;
    };

    struct DocumentMention {
        std::optional<QString> type;
        std::optional<QString> display;
        std::optional<QString> summary;

        bool operator==(const DocumentMention&) const = default;
    };

    std::optional<std::vector<PersonMention>> people;
    std::optional<std::vector<DocumentMention>> documents;

    bool operator==(const ActionMentions&) const = default;
};

// The generated prompt of one plan action. Lenient: each member that fails is reported and absent.
struct TaskActionPrompt {
    std::optional<QString> actionId;
    std::optional<QString> agentTarget;
    std::optional<ActionPromptDetail> prompt;
    std::optional<ActionMentions> mentions;
    std::optional<QString> rawPromptText;

    bool operator==(const TaskActionPrompt&) const = default;
};

void from_json(const json::Json& j, ContextPoint& point);
void from_json(const json::Json& j, ActionPromptDetail& detail);
void from_json(const json::Json& j, ActionMentions::PersonMention& person);
void from_json(const json::Json& j, ActionMentions::DocumentMention& document);
void from_json(const json::Json& j, ActionMentions& mentions);
void from_json(const json::Json& j, TaskActionPrompt& prompt);

} // namespace keldra
