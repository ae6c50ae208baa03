#pragma once

#include <QWidget>

#include <functional>

namespace keldra {

class AppModel;
class MacRootView;

// The content of a main window: the root view over the application model's state, in the
// palette's accent colour. Each time it is shown it gives the model its way to open another main
// window, and hides itself again after a login-item launch.
class MacAppRoot : public QWidget {
    Q_OBJECT

public:
    MacAppRoot(AppModel& model, std::function<void()> openWindow, QWidget* parent = nullptr);

    MacRootView& rootView() const { return *rootView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyAccent();

    AppModel& model_;
    std::function<void()> openWindow_;
    MacRootView* rootView_ = nullptr;
};

} // namespace keldra
