#pragma once

#include "chat/ChatModel.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace keldra::chat_model_menu {

// A check mark in a circle for the chosen entry of a menu, an empty circle for the others.
QIcon choiceIcon(bool chosen);
// The model's badge: a small circle with a diagonal gradient in the provider's colours.
QIcon badge(const QString& provider);
// Fills the menu with the models under the headings "OpenAI", "Anthropic" and "Google" (models of
// other providers are not listed), the current one checked; choosing one hands its id on. Each
// entry carries its model's id as data.
void fill(QMenu& menu, const std::vector<ChatModel>& models, const QString& currentId,
          std::function<void(const QString&)> choose);

} // namespace keldra::chat_model_menu
