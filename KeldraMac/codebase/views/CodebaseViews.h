#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace keldra {

class CodebaseDesignController;

namespace CodebaseViews {

// Gives the controller its step rows and the desktop's file dialogs, over this window. The packet
// commands act for the account the lookup gives.
void install(CodebaseDesignController& controller, QWidget* window,
             std::function<std::optional<QString>()> currentAccount);

} // namespace CodebaseViews

} // namespace keldra
