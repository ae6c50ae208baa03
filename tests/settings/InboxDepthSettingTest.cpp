/*
 * Checks the inbox depth from its rounding rule, through the slider and label, to the exchange
 * with the backend. The control tests run with no client, so they cover only what is drawn and how
 * a drag ends. The fixture tests queue replies on the test server, then hold or run the tasks that
 * load and setDepth return. When a task is created and when it is run therefore matters, because
 * the depth is read in between.
 */
#include "devserver/DevServer.h"
#include "settings/InboxDepthSetting.h"
#include "settings/views/InboxDepthControl.h"
#include "support/EqualDigitsChecks.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QSlider>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string settingsPath = "/api/private/mobile/settings";

// The backend is declared first, so it is destroyed after the setting that talks to it.
class InboxDepthSettingTest : public ::testing::Test {
protected:
    TestBackend backend;
    InboxDepthSetting setting;
};

TEST(InboxDepthSliderTest, SliderValuesRoundToAThousandWithinTheRange)
{
    // 4499 is nearer to 4000, while 4500 lies halfway and goes up to 5000. 0 and -300 are raised
    // to the lower limit of 1000, and 12000 is cut to the upper limit of 10000.
    const std::pair<double, int> cases[] = {{4000, 4000}, {4499, 4000}, {4500, 5000}, {0, 1000}, {-300, 1000}, {12000, 10000}};
    for (const auto& [value, depth] : cases)
        EXPECT_EQ(InboxDepthSetting::depthForSliderValue(value), depth) << value;
}

// The value reads the depth being dragged to, in digits of equal width so that it keeps its place
// as the thousands go by.
TEST(InboxDepthControlTest, TheValueFollowsTheDragInDigitsOfEqualWidth)
{
    InboxDepthSetting setting;
    InboxDepthControl control(setting, nullptr);
    auto* value = control.findChild<QLabel*>(QStringLiteral("inbox-depth-value"));
    ASSERT_NE(value, nullptr);
    // With the slider held down, setValue counts as part of a drag, so the label may run ahead of
    // the stored depth until the slider is let go.
    control.slider().setSliderDown(true);
    control.slider().setValue(4000);
    EXPECT_EQ(value->text(), QLocale().toString(4000) + QStringLiteral(" emails"));
    EXPECT_EQ(control.slider().accessibleDescription(), value->text());
    test::expectEqualDigitsLabel(*value);
    control.slider().setSliderDown(false);
    EXPECT_EQ(value->text(), QLocale().toString(1000) + QStringLiteral(" emails")) << "without a client the drag is dropped";
}

// The title and the value sit on one first baseline with at least 8 points between them, however
// wide the pane; the title is never cut.
TEST(InboxDepthControlTest, TitleAndValueShareTheirFirstBaselineAtLeastEightApart)
{
    InboxDepthSetting setting;
    InboxDepthControl control(setting, nullptr);
    QLabel* title = nullptr;
    for (QLabel* label : control.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Inbox depth"))
            title = label;
    auto* value = control.findChild<QLabel*>(QStringLiteral("inbox-depth-value"));
    ASSERT_TRUE(title && value);
    // Top of the label, plus its inner offset, plus the font's ascent. This lines up texts of
    // different sizes, where comparing the tops would not.
    const auto baseline = [](const QLabel& label) {
        return label.geometry().top() + label.contentsRect().top() + QFontMetrics(label.font()).ascent();
    };
    // The narrowest width leaves exactly the 8 point gap; the 120 added in the second case has to
    // go between the labels.
    const int narrowest = control.minimumSizeHint().width();
    const struct {
        int width;
        bool atTheMinimumGap;
    } cases[] = {{narrowest, true}, {narrowest + 120, false}};
    for (const auto& c : cases) {
        control.resize(c.width, control.sizeHint().height());
        control.show();
        ASSERT_TRUE(waitUntil([&] { return control.width() == c.width && title->width() > 0; }));
        EXPECT_EQ(baseline(*title), baseline(*value)) << c.width;
        EXPECT_GE(title->width(), title->sizeHint().width()) << c.width;
        // QRect::right() is the last pixel inside, hence the -1: a title ending at pixel 99 and a
        // value starting at 108 have 8 free pixels between them.
        const int gap = value->geometry().left() - title->geometry().right() - 1;
        if (c.atTheMinimumGap)
            EXPECT_EQ(gap, 8) << c.width;
        else
            EXPECT_GT(gap, 8) << c.width;
    }
}

TEST_F(InboxDepthSettingTest, AChangeShowsAtOnceAndTheBackendsValueWins)
{
    backend.server().failNext("GET", settingsPath, scriptedReply(200, R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":true,"inboxDepth":7000})"));
    runTask(setting.load(backend.client()));
    EXPECT_EQ(setting.depth(), 7000);
    EXPECT_TRUE(setting.isLoaded());

    backend.server().failNext("PATCH", settingsPath, scriptedReply(200, R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":true,"inboxDepth":3000})"));
    // The task is kept rather than run, so that 5000 can be read before the reply of 3000 replaces
    // it.
    auto changing = setting.setDepth(5000, backend.client());
    EXPECT_EQ(setting.depth(), 5000);
    runTask(std::move(changing));
    EXPECT_EQ(setting.depth(), 3000);

    backend.server().failNext("PATCH", settingsPath, scriptedReply(500, R"({"message":"down"})"));
    runTask(setting.setDepth(8000, backend.client()));
    // The failed change to 8000 falls back to 3000, the last depth the backend gave.
    EXPECT_EQ(setting.depth(), 3000);
    EXPECT_EQ(setting.errorMessage(), QStringLiteral("Couldn't change that. Try again."));
    runTask(setting.setDepth(3000, backend.client()));
    // The two requests are those for 5000 and 8000. Asking for the current 3000 returns early and
    // leaves the earlier error message standing.
    EXPECT_EQ(backend.server().requests("PATCH", settingsPath).size(), 2u) << "the same depth sends nothing";
    EXPECT_TRUE(setting.errorMessage());

    // The stand-in keeps depths to whole thousands in range.
    runTask(setting.setDepth(20000, backend.client()));
    EXPECT_EQ(setting.depth(), 10000);
    EXPECT_EQ(setting.errorMessage(), std::nullopt);
}

TEST_F(InboxDepthSettingTest, RepliesForAnEarlierAccountAreDropped)
{
    auto loading = setting.load(backend.client());
    auto changing = setting.setDepth(6000, backend.client());
    // Both tasks are created before the reset and finished after it, so their replies arrive for a
    // state that no longer exists and must change neither the depth nor the loaded flag.
    setting.reset();
    runTask(std::move(loading));
    runTask(std::move(changing));
    EXPECT_EQ(setting.depth(), InboxDepthSetting::defaultDepth);
    EXPECT_FALSE(setting.isLoaded());
}

} // namespace
