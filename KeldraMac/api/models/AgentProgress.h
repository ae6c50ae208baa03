#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The progress of an agent run, shown under an answer.
struct AgentProgress {
    struct Item {
        enum class State { pending, doing, done };

        QString text;
        State state = State::pending;

        bool operator==(const Item&) const = default;
    };

    std::vector<Item> plan;
    std::optional<QString> step;
    double spentUsd = 0;
    double budgetUsd = 0;
    double elapsedMs = 0;
    double budgetMs = 0;
    std::optional<bool> waiting; // true while the run waits for this computer to run Python

    // "$0.50 of $2.00 · 2 of 10 min"; minutes are rounded halves away from zero.
    QString budgetText() const;
    int doneCount() const;

    bool operator==(const AgentProgress&) const = default;
};

namespace agent_progress_item_state {
QString toRaw(AgentProgress::Item::State state);
// Exact, case-sensitive match.
std::optional<AgentProgress::Item::State> fromRaw(const QString& raw);
} // namespace agent_progress_item_state

void from_json(const json::Json& j, AgentProgress::Item::State& state);
void to_json(json::Json& j, const AgentProgress::Item::State& state);
void from_json(const json::Json& j, AgentProgress::Item& item);
void to_json(json::Json& j, const AgentProgress::Item& item);
void from_json(const json::Json& j, AgentProgress& progress);
void to_json(json::Json& j, const AgentProgress& progress);

} // namespace keldra
