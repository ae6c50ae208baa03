#include "support/AppModelFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacFeatureScreens.h"
#include "codebase/views/CodebaseSettingsView.h"
#include "settings/MacSettingsSection.h"
#include "ui/ScreenRegistry.h"
#include "window/views/MacRootView.h"

#include <QLabel>

namespace keldra::test {
namespace {

class CodebaseHostTest : public AppModelFixture {
protected:
    // The settings pages come from the registry the features fill, as the program's start does.
    void SetUp() override
    {
        AppModelFixture::SetUp();
        registerFeatureScreens(ScreenRegistry::shared());
    }
    void TearDown() override
    {
        root.reset();
        AppModelFixture::TearDown();
    }

    std::unique_ptr<MacAppRoot> root;
};

// The window comes before the program's start, which makes the codebase host: the screens the
// window makes after that still get it.
TEST_F(CodebaseHostTest, AWindowMadeBeforeTheStartGivesItsScreensTheCodebaseHost)
{
    // The settings pages come from the features, as the program's scenes register them.
    registerFeatureScreens(ScreenRegistry::shared());
    root = std::make_unique<MacAppRoot>(*model, [] {});
    root->resize(1200, 800);
    root->show();
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(waitUntil([&] { return root->rootView().screen() == MacRootView::Screen::main; }));
    model->appState().navigation().setSettingsSection(MacSettingsSection::setup);
    ASSERT_TRUE(waitUntil([&] { return root->findChild<CodebaseSettingsView*>() != nullptr; }));
    auto* page = root->findChild<CodebaseSettingsView*>();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settings.codex.signIn")), nullptr);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("settings.codex.state")), nullptr);
    model->appState().navigation().setSettingsSection(std::nullopt);
}

} // namespace
} // namespace keldra::test
