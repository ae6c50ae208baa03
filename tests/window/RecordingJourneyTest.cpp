#include "support/MainWindowFixture.h"

#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/views/MacAppRoot.h"
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "recording/views/MacRecordingView.h"
#include "support/TestClock.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <QLabel>
#include <QPushButton>

namespace keldra::test {
namespace {

// A signed-in user records from the Memories page: Record, the recording tab, Stop, the saved path,
// Done, and the Memories page again. The microphone is a scripted one.
class RecordingJourneyTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        hardware.addMicrophone(3, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 3;
        hardware.systemAudio = false;
        ScreenRegistry::shared().registerRecordingScreen([this](const MacViewEnvironment& env, bool isActive,
                                                                QWidget* parent) {
            return new MacRecordingView(env.appState, hardware, isActive, parent, clock);
        });
    }

    void TearDown() override
    {
        root.reset();
        MainWindowFixture::TearDown();
    }

    MacMainView* mainView() const { return qobject_cast<MacMainView*>(root->rootView().content()); }
    MacDetailPaneView* detailPane() const { return mainView()->detailPane(); }

    template <class Widget = QPushButton>
    static Widget* child(QWidget* view, const char* name)
    {
        return view ? view->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
    }

    FakeAudioHardware hardware;
    TestClock clock;
    std::unique_ptr<MacAppRoot> root;
};

TEST_F(RecordingJourneyTest, RecordStopAndRecordAgainFromTheMemoriesPage)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    root = std::make_unique<MacAppRoot>(*model, [] {});
    root->resize(1200, 800);
    root->show();
    ASSERT_NE(mainView(), nullptr);
    mainView()->sidebar()->item(MacSection::memories)->click();
    ASSERT_NE(qobject_cast<MacMemoriesEmptyView*>(detailPane()->content()), nullptr);

    child(detailPane()->content(), "quick-capture")->click();
    EXPECT_TRUE(app().account().isRecording());
    auto* recording = detailPane()->recordingView<MacRecordingView>();
    ASSERT_NE(recording, nullptr);
    EXPECT_TRUE(recording->isVisible());
    ASSERT_TRUE(waitUntil([&] { return recording->phase() == MacRecordingView::Phase::recording; }));
    EXPECT_TRUE(hardware.lastEngine()->running);

    child(recording, "recording-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return recording->phase() == MacRecordingView::Phase::saved; }));
    ASSERT_TRUE(recording->recorder().audioFileURL().has_value());
    EXPECT_EQ(child<QLabel>(recording, "recording-path")->text(), *recording->recorder().audioFileURL());

    child(recording, "recording-done")->click();
    EXPECT_FALSE(app().account().isRecording());
    EXPECT_EQ(detailPane()->recordingView<MacRecordingView>(), nullptr);
    auto* memories = qobject_cast<MacMemoriesEmptyView*>(detailPane()->content());
    ASSERT_NE(memories, nullptr) << "the tab shows the Memories page again";

    child(memories, "quick-capture")->click();
    EXPECT_TRUE(app().account().isRecording()) << "a second recording starts";
    auto* again = detailPane()->recordingView<MacRecordingView>();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitUntil([&] { return again->phase() == MacRecordingView::Phase::recording; }));
    child(again, "recording-stop")->click();
    EXPECT_TRUE(waitUntil([&] { return again->phase() == MacRecordingView::Phase::saved; }));
}

} // namespace
} // namespace keldra::test
