#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// A memory's potential actions: the numbered items of the meeting, each of which can become a task,
// and the user's Threads the memory belongs to, each possibly with one recommended action. Only a
// reply that is not an object fails; a missing, null or unreadable member is empty or false.
struct APIPotentialActions {
    struct Item {
        qint64 index = 0; // the item's number in the backend's list
        QString text;
        std::optional<QString> taskId;
        std::optional<QString> draftAssetId;

        bool operator==(const Item&) const = default;
    };

    struct ThreadAction {
        QString id; // the Thread's recommended action
        QString title;
        std::optional<QString> taskId;
        std::optional<QString> draftAssetId;

        bool operator==(const ThreadAction&) const = default;
    };

    struct ThreadSuggestion {
        QString threadId;
        QString subject;
        QString section;
        std::optional<ThreadAction> action;

        bool operator==(const ThreadSuggestion&) const = default;
    };

    std::vector<Item> items;
    std::vector<ThreadSuggestion> threads;
    bool threadsBuilt = false;

    bool operator==(const APIPotentialActions&) const = default;
};

void from_json(const json::Json& j, APIPotentialActions::Item& item);
void from_json(const json::Json& j, APIPotentialActions::ThreadAction& action);
void from_json(const json::Json& j, APIPotentialActions::ThreadSuggestion& suggestion);
void from_json(const json::Json& j, APIPotentialActions& actions);

} // namespace keldra
