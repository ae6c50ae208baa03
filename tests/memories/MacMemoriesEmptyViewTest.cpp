/*
 * Checks the page for starting a new memory: recording, templates, text notes, imports and the
 * microphone and model pickers. The view runs on real app state, defaults and an import
 * coordinator, while the microphones and the file panel are replaced by fakes that the test fills
 * in. A test sets up that state, makes a view, finds its controls by object name and clicks them,
 * then reads the outcome from the app state, the coordinator or the view. Menus are built into a
 * QMenu of the test's own, so none has to be opened.
 */
#include "audio/FakeAudioHardware.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "audio/AudioRecorder.h"
#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "imports/ImportCoordinator.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The order of the members matters: the folder comes before the defaults and roots that take paths
// in it, and the local work before the coordinator that is given it. Views are locals of the
// tests, so they go before the state they are built on.
class MacMemoriesEmptyViewTest : public ::testing::Test {
protected:
    MacMemoriesEmptyViewTest()
    {
        // Device 1 is also made the default input, so Desk Mic is what a view falls back to
        // without a usable preference.
        hardware.addMicrophone(1, QStringLiteral("desk-mic"), QStringLiteral("Desk Mic"), AudioTransport::builtIn);
        hardware.addMicrophone(2, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
        hardware.defaultInput = 1;
        // Takes the place of the file panel: it notes the kind it was asked for and answers at
        // once with the chosen files.
        imports.setChoose([this](std::optional<ImportKind> kind) {
            panelKinds.push_back(kind);
            return chosen;
        });
        imports.ensureMainWindow = [this] { ++windowRaises; };
    }

    // The view is given the fixture's own objects, so successive views in one test share the same
    // defaults, app state, imports and devices.
    std::unique_ptr<MacMemoriesEmptyView> makeView()
    {
        return std::make_unique<MacMemoriesEmptyView>(defaults, appState, &imports, &hardware);
    }

    // Matches both name and type. A control that is not found is recorded as a failure under its
    // name and returned as null, which lets a caller assert before using it.
    template <class T = QPushButton>
    T* child(QWidget& view, const char* name)
    {
        auto* found = view.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A separator's text gets a leading "--", so a heading cannot pass for an entry that can be
    // picked.
    static QStringList texts(const QMenu& menu)
    {
        QStringList all;
        for (const QAction* action : menu.actions())
            all << (action->isSeparator() ? QStringLiteral("--") + action->text() : action->text());
        return all;
    }

    // Removed with its contents when the fixture is destroyed, so stored defaults do not reach
    // another test.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    ImportCoordinator imports{roots, localWork};
    AppState appState;
    test::FakeAudioHardware hardware;
    // What the panel returns; empty means that the user cancelled.
    QList<QUrl> chosen;
    // One element for each time the panel was opened; nullopt means it was asked for no particular
    // kind.
    std::vector<std::optional<ImportKind>> panelKinds;
    int windowRaises = 0;
};

// "Record" and each template start one recording in the active tab, with the template's pack;
// while it runs, no button starts another.
TEST_F(MacMemoriesEmptyViewTest, RecordAndTemplatesStartOneRecordingInTheActiveTab)
{
    // The buttons with the template that each should record with; the plain recording has none.
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {"quick-capture", std::nullopt},
        {"landing-template-meeting-notes", QStringLiteral("meeting-notes")},
        {"landing-template-1-1-notes", QStringLiteral("1-1-notes")},
        {"landing-template-standup", QStringLiteral("standup")},
        {"landing-template-user-interview", QStringLiteral("user-interview")},
        {"landing-template-job-interview", QStringLiteral("job-interview")},
    };
    for (const auto& [name, pack] : rows) {
        SCOPED_TRACE(name);
        auto view = makeView();
        auto* button = child<QAbstractButton>(*view, name);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(appState.account().isRecording());
        EXPECT_EQ(appState.account().recordingTabId(), appState.activeTabId());
        EXPECT_EQ(appState.account().recordingTemplateId(), pack);
        // The session's id tells a recording that goes on from one that was restarted: after
        // clicks on all six buttons, the one that started it included, the id and template must be
        // unchanged.
        const QUuid session = appState.account().recordingSessionId();
        for (const auto& [other, unused] : rows)
            child<QAbstractButton>(*view, other)->click();
        EXPECT_EQ(appState.account().recordingSessionId(), session);
        EXPECT_EQ(appState.account().recordingTemplateId(), pack);
        // Ends the recording so that the next row's click can start its own.
        appState.endRecording();
    }
}

TEST_F(MacMemoriesEmptyViewTest, TemplatesShowTheirPacksAndFoldByGroup)
{
    auto view = makeView();
    EXPECT_EQ(child<QLabel>(*view, "new-item-title")->text(), "New Memory");
    EXPECT_EQ(child<QLabel>(*view, "new-item-message")->text(),
        "Record a meeting or a voice memo, write a note, or import files. Keldra remembers each one.");
    EXPECT_EQ(child(*view, "quick-capture")->text(), "Record");
    EXPECT_EQ(child(*view, "new-text-note")->text(), "Text Note");
    // The label ends in the single ellipsis character U+2026, not in three dots.
    EXPECT_EQ(child(*view, "landing-choose-files")->text(), QString("Import") + QChar(0x2026));
    auto* meetings = child<MacTemplateGroup>(*view, "landing-group-meetings");
    auto* interviews = child<MacTemplateGroup>(*view, "landing-group-interviews");
    ASSERT_TRUE(meetings && interviews);
    // Dividers stand between rows, so there is one fewer than there are templates: two for the
    // three meeting templates, one for the two interview templates.
    EXPECT_EQ(meetings->dividerCount(), 2);
    EXPECT_EQ(interviews->dividerCount(), 1);

    meetings->headerButton()->click();
    EXPECT_FALSE(meetings->isOpen());
    EXPECT_TRUE(interviews->isOpen());
    // The folds keep the titles of the closed groups, so opening the group again must leave the
    // set empty.
    EXPECT_TRUE(view->folds().collapsed.contains("Meetings"));
    meetings->headerButton()->click();
    EXPECT_TRUE(meetings->isOpen());
    EXPECT_TRUE(view->folds().collapsed.isEmpty());
}

TEST_F(MacMemoriesEmptyViewTest, EachTextNoteOpensATabForANewId)
{
    auto view = makeView();
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        child(*view, "new-text-note")->click();
        // The click also makes the new tab the active one, which is how the test gets at its id.
        const std::optional<MacTab> tab = appState.activeTab();
        ASSERT_TRUE(tab && tab->itemId);
        EXPECT_EQ(tab->section, MacSection::memories);
        EXPECT_EQ(tab->title, "Untitled note");
        // The id must equal its own lower-case form, so it holds no capitals.
        EXPECT_EQ(*tab->itemId, tab->itemId->toLower());
        // The id is also noted as pending in the account, besides being the tab's item.
        EXPECT_TRUE(appState.account().pendingTextNoteIds().contains(*tab->itemId));
        ids << *tab->itemId;
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(MacMemoriesEmptyViewTest, ImportNeedsAnAccountAndAChoiceAndDropsImportLocalFiles)
{
    auto view = makeView();
    // A file is ready to be chosen, so it is the missing account alone that keeps the panel from
    // opening.
    chosen = {QUrl::fromLocalFile(QStringLiteral("/tmp/Board meeting.m4a"))};
    child(*view, "landing-choose-files")->click();
    EXPECT_TRUE(panelKinds.empty()) << "no account: nothing happens";

    imports.setAccount(QStringLiteral("demo-user"));
    chosen.clear();
    child(*view, "landing-choose-files")->click();
    // One raise in all: the click without an account did not bring up the window either.
    EXPECT_EQ(windowRaises, 1);
    ASSERT_EQ(panelKinds.size(), 1u);
    EXPECT_EQ(panelKinds[0], std::nullopt);
    EXPECT_TRUE(imports.items().empty()) << "cancelled";

    chosen = {QUrl::fromLocalFile(QStringLiteral("/tmp/Board meeting.m4a"))};
    child(*view, "landing-choose-files")->click();
    // The item is listed as soon as the click returns. Its title is the file's name without the
    // extension, while the source name keeps it.
    ASSERT_EQ(imports.items().size(), 1u);
    EXPECT_EQ(imports.items()[0].title, "Board meeting");
    EXPECT_EQ(imports.items()[0].sourceName, "Board meeting.m4a");

    QMimeData data;
    // Of the two addresses one is local and one is on the web; the count below grows by one, from
    // 1 to 2, because the web address is passed over. The event keeps a pointer to the data, so
    // the data must outlive it.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")), QUrl(QStringLiteral("https://example.com/a.m4a"))});
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the page: QApplication::sendEvent does not hand this synthetic drop on.
    static_cast<QObject*>(view.get())->event(&drop);
    ASSERT_EQ(imports.items().size(), 2u);
    EXPECT_EQ(imports.items()[1].title, "notes");
}

TEST_F(MacMemoriesEmptyViewTest, MicrophoneFollowsThePreferredDeviceAndPickingStoresIt)
{
    struct Row {
        const char* name;
        std::optional<QString> preferred;
        const char* shown;
    };
    const Row rows[] = {
        {"no preference: the system default", std::nullopt, "Desk Mic"},
        {"a listed preference", QStringLiteral("usb-mic"), "USB Mic"},
        {"an unlisted preference keeps the default", QStringLiteral("gone-mic"), "Desk Mic"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        appState.account().setPreferredRecordingDeviceUID(row.preferred);
        auto view = makeView();
        // The devices are looked up when the view is shown, so until then the button has no device
        // to name.
        EXPECT_EQ(view->microphoneButton()->text(), "Default") << "before it is shown";
        view->show();
        EXPECT_EQ(view->microphoneButton()->text(), row.shown);
        QMenu menu;
        view->buildMicrophoneMenu(menu);
        // The menu lists both devices whatever the preference is; an unlisted one adds no entry.
        EXPECT_EQ(texts(menu), (QStringList{"Desk Mic", "USB Mic"}));
    }

    auto view = makeView();
    view->show();
    QMenu menu;
    view->buildMicrophoneMenu(menu);
    // The loop left the preference on the missing gone-mic, so this view starts on Desk Mic.
    // Picking the second entry therefore has to change the stored preference, the recorder's
    // device and the button's text.
    menu.actions()[1]->trigger();
    EXPECT_EQ(appState.account().preferredRecordingDeviceUID(), "usb-mic");
    EXPECT_EQ(view->recorder().selectedDevice()->uid, "usb-mic");
    EXPECT_EQ(view->microphoneButton()->text(), "USB Mic");
}

// A device's name is outside text: an ampersand in it is shown, not taken for a mnemonic.
TEST_F(MacMemoriesEmptyViewTest, AMicrophoneNameShowsItsAmpersand)
{
    hardware.addMicrophone(3, QStringLiteral("mixer"), QStringLiteral("Voice & Music"));
    appState.account().setPreferredRecordingDeviceUID(QStringLiteral("mixer"));
    auto view = makeView();
    view->show();
    // Qt draws a doubled ampersand as one, while a single one would vanish and underline a letter.
    // The button and the menu entry both need the doubling.
    EXPECT_EQ(view->microphoneButton()->text(), "Voice && Music");
    QMenu menu;
    view->buildMicrophoneMenu(menu);
    EXPECT_EQ(texts(menu).last(), "Voice && Music");
}

TEST_F(MacMemoriesEmptyViewTest, ThePickersShowTheirWholeTextBesideTheMenuArrow)
{
    auto view = makeView();
    view->resize(900, 700);
    view->show();
    // Lets the layout settle, as the widths below are those the pickers were really given.
    QCoreApplication::processEvents();
    for (QToolButton* picker : {view->microphoneButton(), view->modelButton()}) {
        ASSERT_NE(picker, nullptr);
        SCOPED_TRACE(picker->objectName().toStdString());
        // What the same button needs for its text and icon alone, and the arrow's room beside them.
        QToolButton bare;
        // The bare button copies what affects the width but has no menu, so its size hint leaves
        // out the arrow. Adding the style's indicator width gives the least width at which the
        // arrow does not cover the text.
        bare.setFont(picker->font());
        bare.setToolButtonStyle(picker->toolButtonStyle());
        bare.setIconSize(picker->iconSize());
        bare.setIcon(picker->icon());
        bare.setText(picker->text());
        const int needed = bare.sizeHint().width() + picker->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, picker);
        EXPECT_GE(picker->width(), needed) << picker->text().toStdString();
    }
}

TEST_F(MacMemoriesEmptyViewTest, WithoutMicrophonesTheMenuIsEmptyAndReadsDefault)
{
    // Both are emptied before the view is made, so no default names a device that is not in the
    // list.
    hardware.devices.clear();
    hardware.defaultInput.reset();
    auto view = makeView();
    view->show();
    QMenu menu;
    view->buildMicrophoneMenu(menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(view->microphoneButton()->text(), "Default");
}

TEST_F(MacMemoriesEmptyViewTest, ModelMenuGroupsByProviderAndAStaleIdShowsTheFallback)
{
    auto view = makeView();
    // An id that the catalogue does not hold: the view works with the fallback model but keeps the
    // id as it was set.
    view->setSelectedModelId(QStringLiteral("retired-model"));
    EXPECT_EQ(view->selectedModel().id, "gpt-6-sol");
    EXPECT_EQ(view->selectedModelId(), "retired-model") << "the stored id is not rewritten";
    EXPECT_EQ(view->modelButton()->text(), view->selectedModel().shortName);

    QMenu menu;
    view->buildModelMenu(menu);
    QStringList headings;
    int entries = 0;
    for (const QAction* action : menu.actions()) {
        // The providers' names are the texts of separators, so what remains are the models that
        // can be picked.
        if (action->isSeparator())
            headings << action->text();
        else
            ++entries;
    }
    EXPECT_EQ(headings, (QStringList{"OpenAI", "Anthropic", "Google"}));
    // The expected count comes from the catalogue itself, so a new model of these three providers
    // needs no change here, and models of others must stay out of the menu.
    int catalogued = 0;
    for (const ChatModel& model : ChatModel::all()) {
        const QString provider = model.provider;
        catalogued += provider == "openai" || provider == "anthropic" || provider == "google" ? 1 : 0;
    }
    EXPECT_EQ(entries, catalogued);

    for (QAction* action : menu.actions()) {
        // Takes the first model other than the selected one, since picking the current one would
        // prove nothing.
        if (!action->isSeparator() && action->text() != view->selectedModel().name) {
            const QString picked = action->text();
            action->trigger();
            EXPECT_EQ(view->selectedModel().name, picked);
            // After a pick the stored id is that of the model shown, so the stale id is gone.
            EXPECT_EQ(view->selectedModelId(), view->selectedModel().id);
            break;
        }
    }
}

TEST_F(MacMemoriesEmptyViewTest, Screenshots)
{
    imports.setAccount(QStringLiteral("demo-user"));
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // Each pass builds its view after the appearance is set, so nothing is carried over from
        // the other appearance.
        Appearance::shared().setOverride(dark);
        auto view = makeView();
        view->resize(900, 900);
        view->show();
        QApplication::processEvents(); // the pickers' new texts are laid out
        shots.of(dark) = test::takeScreenshot(*view, QString("memories-landing-%1").arg(dark ? "dark" : "light"));
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    // Gives up the override, which is shared by the process and would otherwise leave later tests
    // dark.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
