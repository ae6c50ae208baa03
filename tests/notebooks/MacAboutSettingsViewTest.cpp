/*
 * Tests the About settings pane and its fixtures sheet through the widgets they build, found by
 * type or object name. Stored preferences decide what the pane contains, so a test writes them
 * before constructing it. Those preferences and the bundle information are shared by the process;
 * the fixture's teardown removes the former, and the test that changes the latter restores it.
 */
#include "core/BundleInfo.h"
#include "core/Defaults.h"
#include "notebooks/views/BlockDocumentView.h"
#include "notebooks/views/MacAboutSettingsView.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/MacSettingsRow.h"
#include "ui/MacToggleRow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString alphaKey = QStringLiteral("keldra_update_alpha");
const QString environmentKey = QStringLiteral("keldra_server_environment");
const QString previewKey = QString::fromLatin1(MacAboutSettingsView::blockPreviewKey);

class MacAboutSettingsViewTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a preference set there does not reach the
    // next test.
    void TearDown() override
    {
        for (const QString& key : {alphaKey, environmentKey, previewKey})
            Defaults::shared().remove(key);
    }

    // Pairs of label and value in the order findChildren() meets the rows; the tests index into
    // this order.
    static std::vector<std::pair<QString, QString>> rows(const QWidget& pane)
    {
        std::vector<std::pair<QString, QString>> found;
        for (const MacSettingsRow* row : pane.findChildren<MacSettingsRow*>())
            found.emplace_back(row->label(), row->value());
        return found;
    }
};

TEST_F(MacAboutSettingsViewTest, WithoutAlphaUpdatesOnlyTheVersionAndPlatformShow)
{
    MacAboutSettingsView pane;
    const auto shown = rows(pane);
    // An ASSERT and not an EXPECT, because the lines below would index past the end of a shorter
    // list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Version"));
    EXPECT_EQ(shown[1], (std::pair<QString, QString>{"Platform", "Linux"}));
    EXPECT_FALSE(pane.findChild<MacToggleRow*>());
    EXPECT_FALSE(pane.findChild<QPushButton*>(QStringLiteral("about.showFixtures")));
}

TEST_F(MacAboutSettingsViewTest, AlphaUsersSeeTheChannelAnUnknownEnvironmentAsProductionAndTheSwitch)
{
    Defaults::shared().setBool(alphaKey, true);
    // A value that names no known environment; the row below must read "production" and not repeat
    // it.
    Defaults::shared().setString(environmentKey, QStringLiteral("https://elsewhere.example"));
    MacAboutSettingsView pane;
    const auto shown = rows(pane);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], (std::pair<QString, QString>{"Channel", "website (alpha)"}));
    EXPECT_EQ(shown[3], (std::pair<QString, QString>{"Environment", "production"}));

    auto* toggle = pane.findChild<MacToggleRow*>(QStringLiteral("about.blockPreview"));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
    // Clicks the control inside the row, so the whole path from the switch to the stored
    // preference is covered.
    toggle->toggle().click();
    EXPECT_TRUE(Defaults::shared().boolValue(previewKey)) << "the switch reaches the stored preference";
}

TEST_F(MacAboutSettingsViewTest, MissingVersionKeysShowTheDefaults)
{
    BundleInfo& info = BundleInfo::shared();
    // Kept so that the end of the test can put the shared values back.
    const auto shortVersion = info.string(QStringLiteral("CFBundleShortVersionString"));
    const auto build = info.string(QStringLiteral("CFBundleVersion"));
    info.set(QStringLiteral("CFBundleShortVersionString"), std::nullopt);
    info.set(QStringLiteral("CFBundleVersion"), std::nullopt);
    EXPECT_EQ(MacAboutSettingsView::versionText(), QStringLiteral("1.0.0 (1)"));
    info.set(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.1"));
    info.set(QStringLiteral("CFBundleVersion"), QStringLiteral("812"));
    EXPECT_EQ(MacAboutSettingsView::versionText(), QStringLiteral("2.4.1 (812)"));
    info.set(QStringLiteral("CFBundleShortVersionString"), shortVersion);
    info.set(QStringLiteral("CFBundleVersion"), build);
}

TEST_F(MacAboutSettingsViewTest, AMissingOrUnreadableFixtureDocumentFallsBackToANote)
{
    const QString note = QStringLiteral("# Block fixtures\n\nThe fixture document is missing from this build.");
    EXPECT_EQ(BlockFixturesSheet::fixtureDocument(QStringLiteral(":/no-such-fixtures.md")), note);
    QTemporaryFile notText;
    ASSERT_TRUE(notText.open());
    // The bytes ff and fe cannot occur in UTF-8, so the text fails to decode although its heading
    // is readable.
    notText.write(QByteArray("# Fixtures \xff\xfe broken"));
    // Closing flushes the bytes for the reader, which opens the file by name; the file itself
    // stays until the object is destroyed.
    notText.close();
    EXPECT_EQ(BlockFixturesSheet::fixtureDocument(notText.fileName()), note);

    const QString bundled = BlockFixturesSheet::fixtureDocument();
    EXPECT_NE(bundled, note) << "the program carries its fixture document";
    // One marker for each kind of block the document has to demonstrate, the last being a table's
    // header.
    for (const char* fence : {"```math", "```data", "```vega-lite", "```output", "| Name |"})
        EXPECT_TRUE(bundled.contains(QString::fromLatin1(fence))) << fence;
}

TEST_F(MacAboutSettingsViewTest, TheFixturesSheetRendersTheDocumentAndReturnClosesIt)
{
    Defaults::shared().setBool(alphaKey, true);
    MacAboutSettingsView pane;
    pane.resize(640, 520);
    pane.show();
    pane.findChild<QPushButton*>(QStringLiteral("about.showFixtures"))->click();
    BlockFixturesSheet* sheet = pane.fixturesSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_GE(sheet->minimumWidth(), 760);
    // The spy is attached after the click and would miss an earlier signal, so this relies on the
    // document being built later, from the event loop that wait() runs.
    QSignalSpy built(&sheet->document(), &BlockDocumentView::documentBuilt);
    ASSERT_TRUE(built.wait(5000));
    test::screenshotsLightAndDark(pane, QStringLiteral("settings-about"));
    sheet->resize(760, 640);
    test::screenshotsLightAndDark(*sheet, QStringLiteral("settings-about-fixtures"));

    QSignalSpy finished(sheet, &QDialog::finished);
    // The key is handled before keyClick() returns, so the signal can be counted without waiting.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(pane.fixturesSheet()) << "closing the sheet lets the button open it again";
}

} // namespace
} // namespace keldra
