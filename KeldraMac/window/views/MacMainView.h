#pragma once

#include <QWidget>

namespace keldra {

class AppState;
class AuthState;

// The signed-in user's window content: the sidebar, list and detail columns come with the main
// window's own work; until then it is the bare window surface.
class MacMainView : public QWidget {
    Q_OBJECT

public:
    MacMainView(AppState& appState, AuthState& authState, QWidget* parent = nullptr);
};

} // namespace keldra
