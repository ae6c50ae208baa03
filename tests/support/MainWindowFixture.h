#pragma once

#include "support/AppModelFixture.h"

#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacFeatureScreens.h"
#include "ui/MotionPreference.h"
#include "ui/ScreenRegistry.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"

#include <QWidget>

namespace keldra::test {

// A started application model for the main window's views, which show the features' screens and run
// without animation so that every change is complete when the call returns. The view under test is
// dropped before the model.
class MainWindowFixture : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        runTask(model->start());
        MotionPreference::shared().setOverride(true);
        registerFeatureScreens(ScreenRegistry::shared());
    }

    void TearDown() override
    {
        shown.reset();
        root.reset();
        MotionPreference::shared().setOverride(std::nullopt);
        AppModelFixture::TearDown();
    }

    AppState& app() const { return model->appState(); }

    // Builds the view over the model's environment and shows it at the size.
    template <class View>
    View& show(QSize size)
    {
        auto view = std::make_unique<View>(model->viewEnvironment());
        View& made = *view;
        shown = std::move(view);
        shown->resize(size);
        shown->show();
        return made;
    }

    // Shows the whole window at the size, as the program does once signed in.
    void showRoot(QSize size = {1200, 800})
    {
        root = std::make_unique<MacAppRoot>(*model, [] {});
        root->resize(size);
        root->show();
    }

    MacMainView* mainView() const { return qobject_cast<MacMainView*>(root->rootView().content()); }

    std::unique_ptr<QWidget> shown;
    std::unique_ptr<MacAppRoot> root;
};

} // namespace keldra::test
