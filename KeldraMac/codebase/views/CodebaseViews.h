#pragma once

class QWidget;

namespace keldra {

class CodebaseDesignController;

namespace CodebaseViews {

// Gives the controller its step rows and the desktop's file dialogs, over this window.
void install(CodebaseDesignController& controller, QWidget* window);

} // namespace CodebaseViews

} // namespace keldra
