#pragma once

#include "ActionJSON.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One choice of an input field or a gate.
struct ActionChoice {
    QString value;
    QString label;
    std::optional<bool> recommended;
    std::optional<QString> accountId;

    // The account id (empty when none), "|", then the value: one value offered for two accounts
    // is two choices.
    QString id() const;

    bool operator==(const ActionChoice&) const = default;
};

// One input of an action, identified by its key.
struct ActionInputField {
    QString key;
    QString label;
    QString control;
    bool required = false;
    std::optional<ActionJSON> value;
    // Where the value came from; "provider" is the user's connected calendar.
    std::optional<QString> source;
    // How often the value is cited from the user's conversations.
    std::optional<qint64> cited;
    std::optional<std::vector<ActionChoice>> choices;
    bool blocking = false;
    bool material = false;
    // The value is a suggestion, not the user's own.
    bool isDefault = false;
    std::optional<QString> hint;

    // The caption telling where the value came from, when there is one to tell.
    std::optional<QString> sourceLabel() const;

    bool operator==(const ActionInputField&) const = default;
};

void from_json(const json::Json& j, ActionChoice& choice);
void from_json(const json::Json& j, ActionInputField& field);

} // namespace keldra
