#pragma once

namespace keldra {

// Shows and hides the launcher's window.
class LauncherPresenting {
public:
    virtual ~LauncherPresenting() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

} // namespace keldra
