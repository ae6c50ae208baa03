#pragma once

#include "api/ChatModelChoice.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The chat models the backend offers, known by their ids.
struct ChatModel {
    QString id;
    QString name;
    // The compact name for tight places; not unique.
    QString shortName;
    QString provider;
    bool userSelectable = false;

    bool operator==(const ChatModel&) const = default;

    // The built-in catalogue, in the pickers' order; built once, on first use.
    static const std::vector<ChatModel>& all();
    // The catalogue's entries the user may choose, in catalogue order; built once, on first use.
    static const std::vector<ChatModel>& selectable();

    // Retired model ids and the current ids that replace them. Built once, on first use.
    static const std::map<QString, QString>& legacyAliases() { return chat_model_choice::legacyAliases(); }

    // The catalogue entry of an id, retired ids through their replacement; ids compare exactly.
    static std::optional<ChatModel> lookup(const QString& id);
    // The model to show for a stored choice: its entry, else the default model's, else the first
    // selectable one.
    static ChatModel resolve(const QString& storedId);

    // The id every surface falls back to when the stored choice is unknown or unset.
    static QString defaultId() { return chat_model_choice::defaultId(); }

    // The user's chosen model as its current id; "gpt-6-sol" when none is stored.
    static QString chosenId() { return chat_model_choice::chosenId(); }

    // The id that replaces a retired one (exact match); any other id as it is.
    static QString currentId(const QString& id) { return chat_model_choice::currentId(id); }
};

} // namespace keldra
