#pragma once

#include "app/MacViewEnvironment.h"

#include <QPointer>
#include <QWidget>

namespace keldra {

class AuthState;
class DirectLaunch;

// The top of the main window's content: the data-move screen while the launch needs it, else the
// loading screen while the sign-in state restores, the main view when signed in, or a fresh
// sign-in screen. It keeps the app state's account settings in step with the signed-in state.
class MacRootView : public QWidget {
    Q_OBJECT

public:
    enum class Screen { storageTransition, loading, main, login };

    MacRootView(const MacViewEnvironment& env, DirectLaunch& launch, QWidget* parent = nullptr);

    Screen screen() const { return screen_; }
    QWidget* content() const { return content_; }
    // The codebase host screens made from now on get; one already shown keeps its own.
    void setCodebase(CodebaseDesignCapability* codebase) { env_.codebase = codebase; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Screen chooseScreen() const;
    void refresh(bool animated);
    QWidget* makeContent(Screen screen);
    void fadeIn(QWidget* widget);
    void syncAccountSettings();

    MacViewEnvironment env_;
    AuthState& authState_;
    DirectLaunch& launch_;
    Screen screen_ = Screen::loading;
    QPointer<QWidget> content_;
};

} // namespace keldra
