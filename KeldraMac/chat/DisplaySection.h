#pragma once

#include "api/models/AgentProgress.h"
#include "api/models/NotebookCard.h"
#include "api/models/ToolUseItem.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// One row of an answer as the chat views draw it. Row ids are the message id plus a fixed suffix
// ("-response", "-toolUse", ...), so a row keeps its identity while its answer is rewritten.
struct DisplayRow {
    // A labelled block of answer text.
    struct Text {
        QString id;
        QString label;
        QString content;
        bool operator==(const Text&) const = default;
    };
    struct BulletList {
        QString id;
        QString label;
        std::vector<QString> items;
        bool operator==(const BulletList&) const = default;
    };
    struct NumberedList {
        QString id;
        QString label;
        std::vector<QString> items;
        bool operator==(const NumberedList&) const = default;
    };
    // A labelled block of instructions; no builder makes one yet, the views still draw it.
    struct Instructions {
        QString id;
        QString label;
        QString content;
        bool operator==(const Instructions&) const = default;
    };
    // The tool calls of a message.
    struct ToolUse {
        QString id;
        std::vector<ToolUseItem> tools;
        bool operator==(const ToolUse&) const = default;
    };
    // An agent's plan and budget.
    struct AgentProgressRow {
        QString id;
        AgentProgress progress;
        bool operator==(const AgentProgressRow&) const = default;
    };
    // A notebook built for the answer, with the agent's progress when it has one.
    struct NotebookCardRow {
        QString id;
        NotebookCard card;
        std::optional<AgentProgress> progress;
        bool operator==(const NotebookCardRow&) const = default;
    };

    using Value = std::variant<Text, BulletList, NumberedList, Instructions, ToolUse, AgentProgressRow, NotebookCardRow>;

    Value value;

    DisplayRow() = default;
    template <class Case>
        requires std::is_constructible_v<Value, Case&&>
    DisplayRow(Case&& row) // NOLINT(google-explicit-constructor): a case is a row
        : value(std::forward<Case>(row))
    {
    }

    const QString& id() const
    {
        return std::visit([](const auto& row) -> const QString& { return row.id; }, value);
    }
    // The case's fields, or null when the row is another case.
    template <class Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const DisplayRow&) const = default;
};

// One section of a conversation as the chat views draw it: a question of the user, an answer of the
// assistant made of rows, or the card of a document the assistant drafts in the background. An
// answer keeps its id (the message id) while it streams and after it is stored.
struct DisplaySection {
    struct UserQuery {
        QString id;
        QString content;
        Timestamp date{};
        bool operator==(const UserQuery&) const = default;
    };
    struct AssistantResponse {
        QString id;
        std::vector<DisplayRow> rows;
        Timestamp date{};
        // Only the provisional section of an answer still arriving streams.
        bool isStreaming = false;
        bool operator==(const AssistantResponse&) const = default;
    };
    struct AssetCard {
        QString id;
        std::optional<QString> assetId;
        QString kind;
        QString goal;
        Timestamp date{};
        bool operator==(const AssetCard&) const = default;
    };

    using Value = std::variant<UserQuery, AssistantResponse, AssetCard>;

    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case&&>
    DisplaySection(Case&& section) // NOLINT(google-explicit-constructor): a case is a section
        : value(std::forward<Case>(section))
    {
    }

    const QString& id() const
    {
        return std::visit([](const auto& section) -> const QString& { return section.id; }, value);
    }
    Timestamp date() const
    {
        return std::visit([](const auto& section) { return section.date; }, value);
    }
    template <class Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }
    template <class Case>
    Case* as()
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const DisplaySection&) const = default;
};

} // namespace keldra
