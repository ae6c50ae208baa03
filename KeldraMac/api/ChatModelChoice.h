#pragma once

#include <QString>

#include <map>

namespace keldra::chat_model_choice {

// The chat model is one choice for the whole program, kept in the user defaults; the backend's
// generation requests carry it when they name none. These are read below the chat screens, which
// show the catalogue around them.

// Retired model ids and the current ids that replace them. Built once, on first use.
const std::map<QString, QString>& legacyAliases();
// The id every surface falls back to when the stored choice is unknown or unset.
QString defaultId();
// The id that replaces a retired one (exact match); any other id as it is.
QString currentId(const QString& id);
// The user's chosen model as its current id; "gpt-6-sol" when none is stored.
QString chosenId();

} // namespace keldra::chat_model_choice
