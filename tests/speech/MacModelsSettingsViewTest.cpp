/*
 * Drives the models settings pane through its own buttons, radio rows and menus, and reads back
 * what it draws. The choices live in the shared Defaults, while downloads run through a
 * WhisperModelManager against the test backend's model hub. The pane is built on first use, so a
 * test stores its values first and resets pane_ when it wants a new pane that starts from other
 * ones. Redraws are deferred: a click or menu pick has to be followed by settle() or a wait before
 * the widgets are read.
 */
#include "core/Defaults.h"
#include "devserver/DevServer.h"
#include "speech/ModelHubFixture.h"
#include "speech/WhisperModelManager.h"
#include "speech/views/MacModelsSettingsView.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "ui/MacRadioRow.h"
#include "ui/PlainButton.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Defaults is shared by the whole process, so a key left out of this list would carry its value
// from one test into the next.
const char* const modelsPaneKeys[] = {MacModelsSettingsView::engineKey, MacModelsSettingsView::chatModelKey,
                                      WhisperModel::selectionKey, WhisperModel::hubKey,
                                      WhisperModel::hubDigestsKey};

class MacModelsSettingsViewTest : public ::testing::Test {
protected:
    MacModelsSettingsViewTest()
    {
        // The order matters: clearing after the hub is set would remove the hub address and
        // digests again.
        clearKeys();
        test::useStandInModelHub(backend.server());
    }
    ~MacModelsSettingsViewTest() override { clearKeys(); }
    static void clearKeys()
    {
        for (const char* key : modelsPaneKeys)
            Defaults::shared().remove(QString::fromLatin1(key));
    }
    static void store(const char* key, const char* value)
    {
        Defaults::shared().setString(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    static std::optional<QString> stored(const char* key) { return Defaults::shared().string(QString::fromLatin1(key)); }

    // Lets the deferred redraw run.
    static void settle() { QApplication::processEvents(); }

    // Built on the first call and kept, so later calls see the same widgets. After pane_.reset()
    // the next call builds a new one from what is stored by then.
    MacModelsSettingsView& pane()
    {
        if (!pane_) {
            pane_ = std::make_unique<MacModelsSettingsView>(manager);
            pane_->resize(560, 900);
        }
        return *pane_;
    }
    // Gives a list and not one title, so that no selection and a double selection both show up in
    // a comparison.
    QStringList selectedEngines()
    {
        QStringList selected;
        for (const MacRadioRow* row : pane().findChildren<MacRadioRow*>())
            if (row->isSelected())
                selected << row->title();
        return selected;
    }
    // Reads the label row inside the button's content, top text first when there are two. Rows
    // marked hidden are passed over, as they keep their old texts.
    QStringList menuLabel(const char* button)
    {
        QStringList texts;
        if (auto* found = pane().findChild<PlainButton*>(QString::fromLatin1(button)))
            for (const QWidget* row : found->content()->findChildren<QWidget*>(QStringLiteral("models-menu-label")))
                if (!row->isHidden())
                    for (const QLabel* label : row->findChildren<QLabel*>())
                        if (!label->text().isEmpty())
                            texts << label->text();
        return texts;
    }
    // A menu action carries its icon name as data and the model id as object name, so the
    // checkmark is found by the one and reported by the other.
    static QStringList checkedItems(const QMenu& menu)
    {
        QStringList checked;
        for (const QAction* action : menu.actions())
            if (action->data().toString() == QLatin1String("checkmark.circle.fill"))
                checked << action->objectName();
        return checked;
    }
    // Callers trigger the result at once, so the id has to be one that the menu offers. The
    // recorded failure names the id that was not found.
    static QAction* item(const QMenu& menu, const QString& id)
    {
        for (QAction* action : menu.actions())
            if (action->objectName() == id)
                return action;
        ADD_FAILURE() << id.toStdString();
        return nullptr;
    }
    // The pane's widget of that name that is drawn: a replaced block lingers hidden until deleted.
    template <class T = QWidget>
    T* shown(const char* name)
    {
        for (T* widget : pane().findChildren<T*>(QString::fromLatin1(name))) {
            bool hidden = false;
            // A child of a hidden block is not marked hidden itself, so its parents are asked too.
            // The pane is left out of the walk: a window that was never shown counts as hidden,
            // and nothing would be found.
            for (const QWidget* w = widget; w && w != &pane(); w = w->parentWidget())
                hidden = hidden || w->isHidden();
            if (!hidden)
                return widget;
        }
        return nullptr;
    }
    // Gives the texts in child order: the state or error first, then a percentage while
    // downloading, then the button. Only direct children count, and the list is empty when no
    // status block is drawn.
    QStringList statusTexts()
    {
        QStringList texts;
        QWidget* status = shown("models-status");
        if (!status)
            return texts;
        for (const QObject* child : status->children()) {
            if (auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty())
                texts << label->text();
            else if (auto* button = qobject_cast<const QPushButton*>(child))
                texts << button->text();
        }
        return texts;
    }
    // The same button serves the first download and a retry; only its text differs.
    QPushButton* downloadButton() { return shown<QPushButton>("models-download"); }
    void chooseEngine(const char* value)
    {
        pane().findChild<MacRadioRow*>(QStringLiteral("models-engine-") + QString::fromLatin1(value))->click();
        settle();
    }
    void chooseSpeechModel(const char* id)
    {
        item(pane().speechMenu(), QString::fromLatin1(id))->trigger();
        settle();
    }
    bool waitForStatus(const QString& first)
    {
        // The list can be empty while a block is being replaced, so that is checked before
        // front().
        return test::waitUntil([&] { return !statusTexts().isEmpty() && statusTexts().front() == first; });
    }

    // Destroyed from the bottom up: the pane goes before the manager it was given, and the manager
    // before its folder and the server.
    test::TestBackend backend;
    QTemporaryDir root;
    WhisperModelManager manager{root.filePath(QStringLiteral("models"))};
    std::unique_ptr<MacModelsSettingsView> pane_;
};

TEST_F(MacModelsSettingsViewTest, EmptyDefaultsShowCloudAndTheDefaultModels)
{
    EXPECT_EQ(selectedEngines(), QStringList{"Keldra Cloud"});
    // With the cloud engine the local block is not merely hidden, it does not exist.
    EXPECT_FALSE(pane().findChild<QWidget*>(QStringLiteral("models-local-block")));
    EXPECT_EQ(menuLabel("models-chat-button"), QStringList{ChatModel::lookup(QStringLiteral("gpt-6-sol"))->name});
    EXPECT_EQ(pane().findChild<PlainButton*>(QStringLiteral("models-chat-button"))->accessibleName(),
              QStringLiteral("Default chat model"));

    chooseEngine("local_whisper");
    EXPECT_EQ(stored(MacModelsSettingsView::engineKey), QStringLiteral("local_whisper"));
    EXPECT_EQ(selectedEngines(), QStringList{"Local Whisper (On-Device)"});
    const WhisperModel turbo = *WhisperModel::withId(QStringLiteral("ggml-large-v3-turbo"));
    EXPECT_EQ(menuLabel("models-speech-button"), (QStringList{turbo.displayName, turbo.subtitle}));
    EXPECT_EQ(statusTexts(), (QStringList{"Not downloaded", "Download"}));
    EXPECT_EQ(downloadButton()->toolTip(), QStringLiteral("Download this model"));
    // The default is only displayed. A written key would make it look like the user's own pick.
    EXPECT_FALSE(stored(WhisperModel::selectionKey)) << "showing the default writes nothing";
    EXPECT_TRUE(backend.server().requests().empty()) << "choosing the engine downloads nothing";
}

TEST_F(MacModelsSettingsViewTest, TheChatMenuNamesTheStoredModelAndChecksItsCurrentId)
{
    std::vector<QString> offered;
    QStringList makers;
    for (const auto& group : MacModelsSettingsView::chatModelGroups()) {
        makers << group.title;
        for (const ChatModel& model : group.models)
            offered.push_back(model.id);
    }
    EXPECT_EQ(makers, (QStringList{"OpenAI", "Anthropic", "Google"}));
    // Runs one way only: a selectable model must be offered, while the groups may hold more than
    // those.
    for (const ChatModel& model : ChatModel::selectable())
        EXPECT_NE(std::find(offered.begin(), offered.end(), model.id), offered.end()) << model.id.toStdString();

    // The label and the checkmark follow different rules. The stored claude-haiku-4-6 is shown and
    // checked as 4.5, an unknown id is shown as it stands, and the legacy model keeps its name;
    // the last two check nothing.
    const struct {
        const char* stored;
        const char* label;
        QStringList checked;
    } cases[] = {
        {"claude-haiku-4-6", "Claude Haiku 4.5", {"claude-haiku-4-5"}},
        {"gpt-0-unknown", "gpt-0-unknown", {}},
        {"gpt-5.5", "GPT-5.5 (Legacy)", {}},
        {"gpt-6-sol", "GPT-6 Sol", {"gpt-6-sol"}},
    };
    for (const auto& c : cases) {
        store(MacModelsSettingsView::chatModelKey, c.stored);
        // Drops the pane of the case before, so each label comes from a pane built after the
        // store.
        pane_.reset();
        EXPECT_EQ(menuLabel("models-chat-button"), QStringList{QString::fromLatin1(c.label)}) << c.stored;
        EXPECT_EQ(checkedItems(pane().chatMenu()), c.checked) << c.stored;
        EXPECT_EQ(stored(MacModelsSettingsView::chatModelKey), QString::fromLatin1(c.stored)) << "kept until a pick";
    }
    // The last case left gpt-6-sol stored, so this pick is a real change and the check has to
    // move.
    item(pane().chatMenu(), QStringLiteral("claude-haiku-4-5"))->trigger();
    settle();
    EXPECT_EQ(stored(MacModelsSettingsView::chatModelKey), QStringLiteral("claude-haiku-4-5"));
    EXPECT_EQ(checkedItems(pane().chatMenu()), QStringList{"claude-haiku-4-5"});
}

TEST_F(MacModelsSettingsViewTest, UnknownStoredValuesSelectNothing)
{
    // The pane does not fall back to cloud for an unknown engine, though currentEngineType() reads
    // such a value as cloud.
    store(MacModelsSettingsView::engineKey, "dictaphone");
    EXPECT_TRUE(selectedEngines().isEmpty());
    EXPECT_FALSE(pane().findChild<QWidget*>(QStringLiteral("models-local-block")));

    store(MacModelsSettingsView::engineKey, "local_whisper");
    store(WhisperModel::selectionKey, "ggml-nope");
    // The engine is valid this time, so the local block is there and only the model within it is
    // unknown.
    pane_.reset();
    EXPECT_TRUE(menuLabel("models-speech-button").isEmpty()) << "only the chevron";
    EXPECT_FALSE(shown("models-status"));
}

TEST_F(MacModelsSettingsViewTest, DownloadProgressDeleteAndOneDownloadAtATime)
{
    store(MacModelsSettingsView::engineKey, "local_whisper");
    store(WhisperModel::selectionKey, "ggml-base");
    // The pause stretches the download, so that the running state can be seen and other models
    // picked meanwhile.
    devserver::Fault slow;
    slow.bodyPause = std::chrono::milliseconds(150);
    backend.server().failNext("GET", "/models/ggml-base.bin", slow);
    downloadButton()->click();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Downloading…")));
    EXPECT_EQ(statusTexts().at(1).right(1), QStringLiteral("%"));
    // Waits for the first real progress, so that the screenshot shows more than an empty bar.
    test::waitUntil([&] { return statusTexts().size() > 1 && statusTexts().at(1) != QLatin1String("0%"); });
    test::screenshotsLightAndDark(pane(), QStringLiteral("settings-models-downloading"));

    // Another model while it runs: not started, and it cannot be.
    chooseSpeechModel("ggml-small");
    EXPECT_EQ(statusTexts(), (QStringList{"Not downloaded", "Download"}));
    EXPECT_FALSE(downloadButton()->isEnabled());
    EXPECT_EQ(downloadButton()->toolTip(), QStringLiteral("Another model is downloading"));
    // Going back finds the first download still running: picking another model neither stops nor
    // restarts it.
    chooseSpeechModel("ggml-base");
    EXPECT_EQ(statusTexts().front(), QStringLiteral("Downloading…"));

    ASSERT_TRUE(waitForStatus(QStringLiteral("Downloaded")));
    EXPECT_EQ(statusTexts(), (QStringList{"Downloaded", "Delete"}));
    EXPECT_EQ(checkedItems(pane().speechMenu()), QStringList{"ggml-base"});
    test::screenshotsLightAndDark(pane(), QStringLiteral("settings-models"));

    shown<QPushButton>("models-delete")->click();
    settle();
    EXPECT_EQ(statusTexts(), (QStringList{"Not downloaded", "Download"}));
    EXPECT_TRUE(checkedItems(pane().speechMenu()).isEmpty());
    // Asks the manager as well, since the pane could show the right text while the file is still
    // there.
    EXPECT_FALSE(manager.isDownloaded(*WhisperModel::withId(QStringLiteral("ggml-base"))));
}

TEST_F(MacModelsSettingsViewTest, OneErrorShowsForEveryModelAndCancelLeavesNone)
{
    store(MacModelsSettingsView::engineKey, "local_whisper");
    store(WhisperModel::selectionKey, "ggml-base");
    backend.server().failNext("GET", "/models/ggml-base.bin", test::scriptedReply(500, "down"));
    downloadButton()->click();
    // The error text is not known beforehand, so the wait looks for the Retry button and the text
    // is then compared with the manager's own.
    ASSERT_TRUE(test::waitUntil([&] { return statusTexts().size() == 2 && statusTexts().back() == "Retry"; }));
    const QString error = statusTexts().front();
    EXPECT_EQ(error, *manager.downloadError());

    chooseSpeechModel("ggml-small");
    EXPECT_EQ(statusTexts(), (QStringList{error, "Retry"})) << "the manager holds one error for all models";
    // Retry fetches the model selected now, not the one that failed: base failed, yet small is
    // what gets downloaded.
    downloadButton()->click();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Downloaded")));
    EXPECT_TRUE(manager.isDownloaded(*WhisperModel::withId(QStringLiteral("ggml-small"))));

    chooseSpeechModel("ggml-base");
    devserver::Fault slow;
    // Keeps the body coming slowly enough for the cancel button to appear and be clicked.
    slow.bodyPause = std::chrono::milliseconds(300);
    backend.server().failNext("GET", "/models/ggml-base.bin", slow);
    downloadButton()->click();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Downloading…")));
    shown<QPushButton>("models-cancel")->click();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Not downloaded")));
    // A cancelled transfer must not be reported like a failed one, so the button says Download and
    // not Retry.
    EXPECT_EQ(statusTexts(), (QStringList{"Not downloaded", "Download"})) << "no error left behind";
}

} // namespace
} // namespace keldra
