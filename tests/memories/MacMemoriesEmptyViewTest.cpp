#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/Defaults.h"
#include "memories/views/MacMemoriesEmptyView.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// "Record" starts a recording in the active tab; a second press while it runs starts no other.
TEST(MacMemoriesEmptyViewTest, RecordStartsOneRecordingInTheActiveTab)
{
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    MacMemoriesEmptyView view(defaults, appState);
    auto* record = view.findChild<QPushButton*>(QStringLiteral("memories-record"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(), "Record");

    record->click();
    EXPECT_TRUE(appState.account().isRecording());
    EXPECT_EQ(appState.account().recordingTabId(), appState.activeTabId());
    EXPECT_EQ(appState.account().recordingTemplateId(), std::nullopt);
    const QUuid session = appState.account().recordingSessionId();

    record->click();
    EXPECT_EQ(appState.account().recordingSessionId(), session);
}

} // namespace
} // namespace keldra
