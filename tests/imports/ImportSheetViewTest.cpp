/*
 * Drives the import screens against a test backend, from picking or dropping a file through
 * upload, preparation and review to the saved memory. The fixture joins a real ImportCoordinator
 * to that backend, a clock that can be moved and sleeps released by hand; widgets are found by
 * object name and used through clicks and keys. Most flows import a file, start the upload, move
 * the backend's clock so that the draft becomes ready, and let the next poll or a refresh fetch
 * it. Colour checks switch the shared Appearance and have to set it back, because later tests use
 * the same one.
 */
#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "core/JsonCoder.h"
#include "imports/ImportCoordinator.h"
#include "imports/views/ImportDraftPane.h"
#include "imports/views/ImportFileDropModifier.h"
#include "imports/views/ImportComponents.h"
#include "imports/views/ImportItemPane.h"
#include "imports/views/ImportMetadataFields.h"
#include "imports/views/ImportPreviewForm.h"
#include "imports/views/ImportSheetView.h"
#include "imports/views/ImportsActivityButton.h"
#include "imports/views/ImportsActivityView.h"
#include "imports/ImportUploadRecordStore.h"
#include "memories/FakeMediaPlayer.h"
#include "support/EqualDigitsChecks.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "support/WorkspaceItems.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MenuPicker.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/SelectableText.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsEffect>
#include <QMimeData>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QUuid>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace keldra;
using namespace keldra::test;
using Stage = ImportItem::Stage;

namespace {

using namespace std::chrono_literals;

// Finds a button by its exact text, for rows whose buttons have no object name to go by. Hidden
// buttons count too, and null means that none has this title.
QPushButton* buttonTitled(QWidget& root, const char* title)
{
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String(title))
            return button;
    }
    return nullptr;
}

// The sheet as the main window hosts it, on a coordinator bound to an account of the stand-in.
class ImportSheetViewTest : public ::testing::Test {
protected:
    ImportSheetViewTest()
    {
        // The hooks are set before setAccount, since binding an account already starts a reload
        // through them.
        imports.api = [this] { return backend.sharedClient(); };
        imports.openMemory = [this](QString memoryId, QString title) { opened.emplace_back(memoryId, title); };
        // The coordinator's waits end when a test calls sleeps.advance and not with real time, so
        // no poll comes unasked in the middle of a check.
        imports.sleep = [this](std::chrono::milliseconds duration, std::stop_token) { return sleeps.sleeper()(duration); };
        imports.setAccount(QStringLiteral("sheet-account"));
        // The binding's reload, answered in the middle of a test, would merge an upload's draft
        // before the upload ends and start polling; one awaited here makes its answer stale.
        runTask(imports.refresh());
    }

    // Writes the bytes to a file, imports it and returns its id once staging is over. The stage
    // reached is not checked here: a caller that needs a preview has to look for it.
    QString importFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        imports.importFiles({QUrl::fromLocalFile(file.fileName())}, std::nullopt);
        // Relies on importFiles adding the item before it returns, so that the last item is the
        // new one.
        const QString id = imports.items().back().id;
        EXPECT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind != Stage::Kind::staging; }));
        return id;
    }

    // Hosted as the main window hosts it: a line edit hands Return on to its dialog. A height of 0
    // keeps the sheet's own.
    void hostIn(QDialog& dialog, std::vector<WorkspaceItem> workspaces = {}, int height = 0)
    {
        // The dialog owns both the layout and the sheet, so they go when the dialog of the test
        // goes out of scope.
        auto* layout = new QVBoxLayout(&dialog);
        auto* sheet = new ImportSheetView(imports, std::move(workspaces), &dialog);
        layout->addWidget(sheet);
        // The width is the sheet's own in either case. A smaller height, such as 360, forces the
        // page to scroll.
        dialog.resize(sheet->sheetSize().width(), height > 0 ? height : sheet->sheetSize().height());
        // open() returns at once; exec() would block the test in a loop of its own.
        dialog.open();
    }

    // Shows the sheet without a dialog, for tests that click and look. Where Return matters,
    // hostIn is needed, because the default button belongs to a dialog.
    std::unique_ptr<ImportSheetView> makeSheet()
    {
        auto sheet = std::make_unique<ImportSheetView>(imports, std::vector<WorkspaceItem>{});
        sheet->resize(sheet->sheetSize());
        sheet->show();
        return sheet;
    }

    // Types as the keyboard does, without Return.
    static void type(QWidget& field, const QString& text)
    {
        // Key presses carry only their text and go straight to the field. Typing counts as an edit
        // by the user, whereas QLineEdit::setText does not emit textEdited.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(&field, &press);
        }
    }

    // Several pages can hold a control of the same name, so hidden ones are passed over.
    // isVisibleTo asks whether the widget would show if the root did. Null means that the control
    // is not on the current page, and the tests use that to see that a page has come or gone.
    template <class T = QPushButton>
    T* control(QWidget& root, const char* name)
    {
        const QList<T*> found = root.findChildren<T*>(QLatin1String(name));
        for (T* candidate : found) {
            if (candidate->isVisibleTo(&root))
                return candidate;
        }
        return nullptr;
    }

    // The next import list the backend answers, and the coordinator reading it.
    void listOnServer(const std::vector<ImportDraft>& drafts)
    {
        json::Json items = json::Json::array();
        for (const ImportDraft& draft : drafts) {
            json::Json item;
            to_json(item, draft);
            items.push_back(item);
        }
        // failNext can script any reply, so a Fault with status 200 serves as an ordinary page. It
        // has to be in place before the refresh that is meant to read it.
        devserver::Fault page;
        page.status = 200;
        page.body = json::Json{{"items", items}}.dump();
        backend.server().failNext("GET", "/api/private/mobile/imports", page);
        runTask(imports.refresh());
    }

    // Milliseconds added to the backend's clock. The tests add 5000, which moves it 5 s ahead and
    // lets a draft in preparation become ready without waiting. It stands before the backend,
    // whose clock function reads it, and so outlives it.
    std::atomic<std::int64_t> serverOffset{0};
    QTemporaryDir dir;
    QTemporaryDir files;
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    TestBackend backend{60s, [this] { return std::chrono::system_clock::now() + std::chrono::milliseconds(serverOffset.load()); }};
    ManualSleep sleeps;
    // Declared after the roots, the local work, the backend and the sleeps that it uses, so it is
    // destroyed before them.
    ImportCoordinator imports{roots, localWork};
    std::vector<std::pair<QString, QString>> opened;
};

// A kind is chosen by a click or by a screen reader's toggle; the chosen pill stays chosen.
TEST(ImportMetadataFieldsTest, AKindIsChosenByAClickOrAnAccessibleToggleAndStaysChosen)
{
    ImportMetadataFields fields(QStringLiteral("Call"), std::nullopt, ImportKind::audio,
                                {ImportKind::audio, ImportKind::notes, ImportKind::transcript}, {});
    // Collects each kindChosen signal. The kind that the fields start with is not announced, so
    // the list begins with the first real choice.
    std::vector<ImportKind> chosen;
    QObject::connect(&fields, &ImportMetadataFields::kindChosen, [&](ImportKind kind) { chosen.push_back(kind); });
    const auto pill = [&](const char* kind) {
        return fields.findChild<QAbstractButton*>(QStringLiteral("import-kind-") + QLatin1String(kind));
    };
    pill("notes")->click();
    // A screen reader does not click but runs an action by name. The toggle has to lead to the
    // same signal as the click above.
    QAccessibleInterface* transcript = QAccessible::queryAccessibleInterface(pill("transcript"));
    ASSERT_TRUE(transcript && transcript->actionInterface());
    transcript->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(chosen, (std::vector<ImportKind>{ImportKind::notes, ImportKind::transcript}));
    pill("transcript")->click();
    EXPECT_TRUE(pill("transcript")->isChecked()) << "a second click leaves the pill chosen";
    // Still two: clicking the chosen pill neither clears it nor announces it again.
    EXPECT_EQ(chosen.size(), 2u);
}

// The pills are capsules: the active one filled with the accent and read as selected, the others on
// the muted surface. The title field is a rounded card-surface field in a hairline.
TEST(ImportMetadataFieldsTest, ThePillsAndTheTitleFieldWearTheirColours)
{
    for (const bool dark : {false, true}) {
        // The override is shared by the whole process, so it is taken back after the loop.
        Appearance::shared().setOverride(dark);
        const std::string appearance = dark ? "dark" : "light";
        ImportMetadataFields fields(QStringLiteral("Call"), std::nullopt, ImportKind::audio,
                                    {ImportKind::audio, ImportKind::notes}, {});
        fields.resize(400, 300);
        fields.show();
        const std::pair<const char*, bool> pills[] = {{"audio", true}, {"notes", false}};
        for (const auto& [kind, active] : pills) {
            auto* pill = fields.findChild<QPushButton*>(QStringLiteral("import-kind-") + QLatin1String(kind));
            ASSERT_NE(pill, nullptr) << kind;
            EXPECT_EQ(pill->font().pointSizeF(), Fonts::system(14).pointSizeF()) << kind;
            EXPECT_EQ(pill->font().weight(), QFont::Medium) << kind;
            const QImage drawn = pill->grab().toImage();
            const QColor fill = active ? Palette::accent() : Palette::mutedSurface();
            // Row 1 in the middle is above the label's text, so the pixel shows the pill's fill
            // and not a letter.
            EXPECT_EQ(drawn.pixelColor(pill->width() / 2, 1).rgb(), fill.rgb()) << kind << ' ' << appearance;
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pill);
            ASSERT_NE(read, nullptr);
            // The pill is read as a button that is selected, and both are checked because colour
            // alone tells a screen reader nothing.
            EXPECT_EQ(read->role(), QAccessible::Button) << kind;
            EXPECT_EQ(read->state().selected, active) << kind;
        }
        auto* title = fields.findChild<QLineEdit*>(QStringLiteral("import-title"));
        ASSERT_NE(title, nullptr);
        const QImage field = title->grab().toImage();
        EXPECT_EQ(field.pixelColor(title->width() / 2, 0).rgb(), Palette::border().rgb()) << appearance;
        // Twenty pixels in from the right edge lies beyond the short text "Call", on the bare
        // field.
        EXPECT_EQ(field.pixelColor(title->width() - 20, title->height() / 2).rgb(), Palette::cardBackground().rgb())
            << appearance;

        // The workspace menu is borderless accent text with its mark: no fill and no edge of its own.
        auto* workspace = fields.findChild<MenuPicker*>(QStringLiteral("import-workspace"));
        ASSERT_NE(workspace, nullptr);
        // Without a workspace the menu names that state and does not stay blank.
        EXPECT_EQ(workspace->choice(), QStringLiteral("None"));
        EXPECT_EQ(workspace->palette().color(QPalette::ButtonText).rgb(), Palette::accent().rgb()) << appearance;
        EXPECT_EQ(workspace->markColour().rgb(), Palette::accent().rgb()) << appearance;
        const QImage whole = fields.grab().toImage();
        const QPoint at = workspace->mapTo(&fields, QPoint(0, 0));
        // The colour 8 pixels to the left of the menu is the reference. If the points on the
        // menu's own edge have that colour as well, it draws neither fill nor frame.
        const QRgb behind = whole.pixelColor(at.x() - 8, at.y() + workspace->height() / 2).rgb();
        const int right = workspace->width() - 1;
        const int bottom = workspace->height() - 1;
        for (const QPoint edge : {QPoint(0, 0), QPoint(right / 2, 0), QPoint(right, bottom / 2), QPoint(right / 2, bottom),
                                  QPoint(0, bottom / 2), QPoint(right, bottom)})
            EXPECT_EQ(whole.pixelColor(at + edge).rgb(), behind) << appearance << " at " << edge.x() << ',' << edge.y();
    }
    Appearance::shared().setOverride(std::nullopt);
}

// One import fills the sheet; a second widens it with a list, and each pane's footer has the
// actions of its stage.
TEST_F(ImportSheetViewTest, TheSheetGrowsAListForTwoImports)
{
    const QString notes = importFile(QStringLiteral("Plan.md"), "# Plan\n");
    auto sheet = makeSheet();
    // The size for a single import. With a list the sheet is 880 wide, 220 more, and its height
    // stays at 580.
    EXPECT_EQ(sheet->sheetSize(), QSize(660, 580));
    EXPECT_FALSE(sheet->list()->isVisibleTo(sheet.get()));
    ASSERT_NE(control(*sheet, "import-prepare"), nullptr);
    EXPECT_EQ(control(*sheet, "import-prepare")->text(), QStringLiteral("Prepare"));
    EXPECT_TRUE(control(*sheet, "import-prepare")->isEnabled());
    EXPECT_NE(control(*sheet, "import-cancel"), nullptr);
    // Cancel and remove exclude each other: with one import there is nothing to take out of a
    // list.
    EXPECT_EQ(control(*sheet, "import-remove"), nullptr);
    EXPECT_NE(control<QWidget>(*sheet, "import-preview-notes"), nullptr);
    screenshotsLightAndDark(*sheet, QStringLiteral("import-sheet-preview"));

    const QString untimed = importFile(QStringLiteral("Talk.txt"), "no timings here\n");
    // The text has no timings, so it is fine as notes but yields no lines as a transcript. The
    // forced kind brings up the problem page.
    imports.setKind(ImportKind::transcript, untimed);
    // Gives the sheet the chance to take up the coordinator's change before it is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->sheetSize(), QSize(880, 580));
    EXPECT_TRUE(sheet->list()->isVisibleTo(sheet.get()));
    ASSERT_EQ(sheet->list()->count(), 2);
    EXPECT_EQ(sheet->list()->item(1)->text(), QStringLiteral("Talk.txt"));
    EXPECT_EQ(imports.selectedId(), untimed) << "the new file is selected";
    // Each row an assistive tool meets carries the batch row's identifier and its import.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(sheet->list());
    ASSERT_NE(rows, nullptr);
    QStringList identifiers;
    QStringList ids;
    // The accessible view can have children other than rows, so only list items with a cell
    // interface are counted. The cell names its row, and through the model that leads to the
    // identifier and the import behind it.
    for (int index = 0; index < rows->childCount(); ++index) {
        QAccessibleInterface* row = rows->child(index);
        if (!row || row->role() != QAccessible::ListItem || !row->tableCellInterface())
            continue;
        const QModelIndex read = sheet->list()->model()->index(row->tableCellInterface()->rowIndex(), 0);
        identifiers << read.data(ImportSheetView::IdentifierRole).toString();
        ids << read.data(ImportSheetView::ImportIdRole).toString();
    }
    EXPECT_EQ(identifiers, (QStringList{"import-batch-row", "import-batch-row"}));
    EXPECT_EQ(ids, imports.presentedIds());
    EXPECT_NE(control<QWidget>(*sheet, "import-transcript-problem"), nullptr);
    EXPECT_FALSE(control(*sheet, "import-prepare")->isEnabled()) << "a transcript without timings";
    ASSERT_NE(control(*sheet, "import-as-notes"), nullptr);
    // The offered way out changes the kind and keeps the file: as notes the same text can be
    // prepared.
    control(*sheet, "import-as-notes")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(imports.item(untimed)->kind, ImportKind::notes);
    EXPECT_TRUE(control(*sheet, "import-prepare")->isEnabled());
    screenshotsLightAndDark(*sheet, QStringLiteral("import-sheet-list"));

    // Removing acts on the selected import, the second one. With a single import left the sheet
    // goes back to its narrow size.
    control(*sheet, "import-remove")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(imports.presentedIds(), QStringList{notes});
    EXPECT_EQ(sheet->sheetSize(), QSize(660, 580));
}

// The list column is the subtle surface with accent highlights; a row's mark is its import's kind in
// the secondary ink, and a spinner, never a symbol, while the import is under way.
TEST_F(ImportSheetViewTest, TheListMarksEachImportOnTheSubtleSurface)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        importFile(QStringLiteral("Plan.md"), "# Plan\n");
        auto sheet = makeSheet();
        ImportDraft preparing;
        // A fresh id in each pass keeps the draft of the dark pass apart from that of the light
        // one.
        preparing.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preparing.kind = ImportKind::notes;
        preparing.state = ImportDraftState::preparing;
        preparing.title = QStringLiteral("Later");
        preparing.sourceName = QStringLiteral("Later.md");
        // Hands the coordinator a draft as if the backend had reported it, with no upload in this
        // test; present then puts it into the sheet beside the imported file.
        imports.apply(preparing);
        imports.present({preparing.id}, std::nullopt);
        QListWidget* list = sheet->list();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->parentWidget()->palette().color(QPalette::Window).rgb(), Palette::panelBackground().rgb());
        EXPECT_EQ(sheet->palette().color(QPalette::Window).rgb(), Palette::pageBackground().rgb());
        EXPECT_EQ(list->palette().color(QPalette::Highlight).rgb(), Palette::accent().rgb());
        EXPECT_EQ(list->font().pointSizeF(), Fonts::system(13).pointSizeF());
        QWidget* reading = list->itemWidget(list->item(1));
        ASSERT_NE(reading, nullptr) << "an import being prepared turns a spinner";
        EXPECT_NE(reading->findChild<ProgressSpinner*>(), nullptr);
        // A row at rest has no widget of its own: its mark is the item's icon, which is read
        // below.
        EXPECT_EQ(list->itemWidget(list->item(0)), nullptr);
        const QImage mark = list->item(0)->icon().pixmap(16, 16).toImage();
        // Edge pixels of a drawn symbol are partly transparent and give mixed colours. The first
        // fully opaque pixel is the pure ink.
        std::optional<QRgb> ink;
        for (int y = 0; y < mark.height() && !ink; ++y) {
            for (int x = 0; x < mark.width() && !ink; ++x) {
                if (mark.pixelColor(x, y).alpha() == 255)
                    ink = mark.pixelColor(x, y).rgb();
            }
        }
        ASSERT_TRUE(ink) << "the notes mark is drawn";
        EXPECT_EQ(*ink, Palette::mutedInk().rgb()) << (dark ? "dark" : "light");
        // Closing empties the sheet's selection of imports, so the next pass again finds exactly
        // two rows.
        imports.sheetDidClose();
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The main road in the sheet: Prepare, the waiting view, the review, and "Save to Memories" with a
// title typed and never entered: the memory gets that title.
TEST_F(ImportSheetViewTest, SavingFromTheSheetKeepsATypedTitle)
{
    const QString id = importFile(QStringLiteral("Standup.txt"), "done: sheet\n");
    auto sheet = makeSheet();
    control(*sheet, "import-prepare")->click();
    // The waiting page appears once the draft is with the backend. Moving the clock only after
    // this makes sure that there is a draft to become ready.
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-preparing") != nullptr; }));
    EXPECT_NE(control(*sheet, "import-close"), nullptr);
    EXPECT_EQ(control(*sheet, "import-continue-background"), nullptr) << "only recordings go on in the background";
    screenshotsLightAndDark(*sheet, QStringLiteral("import-sheet-preparing"));

    serverOffset += 5000;
    // Releases the coordinator's wait between two polls. The clock was moved first, so the poll
    // that follows already finds the draft ready.
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-review-notes") != nullptr; }));
    screenshotsLightAndDark(*sheet, QStringLiteral("import-sheet-review"));
    auto* title = control<QLineEdit>(*sheet, "import-title");
    ASSERT_NE(title, nullptr);
    // Selecting the old title makes the typed one replace it and not add to it.
    title->selectAll();
    type(*title, QStringLiteral("Daily standup"));
    ASSERT_TRUE(waitUntil([&] { return control(*sheet, "import-save") != nullptr; }));
    control(*sheet, "import-save")->click();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    // The title was never submitted with Return, so saving itself has to pick it up from the
    // field, send it and only then open the memory.
    EXPECT_EQ(opened[0].second, QStringLiteral("Daily standup"));
    EXPECT_EQ(imports.item(id)->draft->title, QStringLiteral("Daily standup"));
    // A published import leaves the sheet.
    EXPECT_TRUE(imports.presentedIds().isEmpty());
}

// Return in the title field submits the title and nothing else, though the footer's default button
// takes Return everywhere else in the sheet: in the preview it prepares nothing, in the review it
// saves the title once, alone, and publishes nothing.
TEST_F(ImportSheetViewTest, ReturnInTheTitleSubmitsItAloneAndElsewhereRunsTheDefault)
{
    QFile subtitles(QStringLiteral(KELDRA_IMPORT_FIXTURES "/speakers.vtt"));
    ASSERT_TRUE(subtitles.open(QIODevice::ReadOnly));
    const QString id = importFile(QStringLiteral("Sprint.vtt"), subtitles.readAll());
    QDialog dialog;
    hostIn(dialog);
    // Replaces the title and presses Return in the field. An ASSERT inside this lambda ends only
    // the lambda, not the test around it.
    const auto submit = [&](const QString& text) {
        auto* title = control<QLineEdit>(dialog, "import-title");
        ASSERT_NE(title, nullptr);
        title->setFocus();
        title->selectAll();
        type(*title, text);
        QTest::keyClick(title, Qt::Key_Return);
    };

    // The first round runs in the preview, before there is a draft: the title changes in the
    // coordinator and nothing is sent.
    submit(QStringLiteral("Sprint planning"));
    ASSERT_EQ(imports.item(id)->stage.kind, Stage::Kind::preview) << "Return prepares nothing";
    EXPECT_EQ(imports.item(id)->title, QStringLiteral("Sprint planning"));

    control(dialog, "import-prepare")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(dialog, "import-preparing") != nullptr; }));
    serverOffset += 5000;
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(dialog, "import-review-transcript") != nullptr; }));
    // The default button is checked first, because the test means something only if a Return that
    // got through would really save.
    ASSERT_TRUE(control(dialog, "import-save")->isDefault());
    submit(QStringLiteral("Sprint review"));
    EXPECT_EQ(imports.savingId(), std::nullopt) << "Return publishes nothing";
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->draft->title == QStringLiteral("Sprint review"); }));
    // The item keeps its id on the backend, so the paths can be built from it.
    const std::string path = "/api/private/mobile/imports/" + id.toStdString();
    const auto patched = backend.server().requests("PATCH", path);
    ASSERT_EQ(patched.size(), 1u);
    // Title and revision, nothing else: an unchanged kind or workspace must not be sent along.
    EXPECT_EQ(json::Json::parse(patched[0].body), json::Json::parse(R"({"revision":1,"title":"Sprint review"})"));
    EXPECT_TRUE(backend.server().requests("POST", path + "/publish").empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(imports.presentedIds(), QStringList{id});
    EXPECT_FALSE(imports.saveErrors().contains(id));

    // The saved draft rebuilds the page; the focus stays in the field, where Return again is nothing.
    QLineEdit* field = nullptr;
    // The field is looked up anew, since the page may have been rebuilt after the save. The lookup
    // is stored within the condition so that the found pointer can be used afterwards.
    ASSERT_TRUE(waitUntil([&] { return (field = control<QLineEdit>(dialog, "import-title")) != nullptr; }));
    ASSERT_EQ(dialog.focusWidget(), field) << (dialog.focusWidget() ? qPrintable(dialog.focusWidget()->objectName()) : "none");
    // The title now equals the saved one, so this Return has nothing to submit and the number of
    // PATCH requests stays at one.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(imports.presentedIds(), QStringList{id}) << "nothing is discarded";
    EXPECT_EQ(imports.savingId(), std::nullopt);
    EXPECT_EQ(backend.server().requests("PATCH", path).size(), 1u);

    // On another button Return is still the default action's: it saves, never discards.
    QPushButton* discard = control(dialog, "import-discard");
    // Qt's dialogs let a focused button with autoDefault take Return. Here that would discard the
    // import, so the footer has to keep Return for its own default.
    discard->setFocus();
    QTest::keyClick(discard, Qt::Key_Return);
    // Saving begins within the key press itself, which is why it can be checked without waiting.
    EXPECT_EQ(imports.savingId(), id);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].second, QStringLiteral("Sprint review"));
    EXPECT_TRUE(backend.server().requests("POST", path + "/discard").empty());
}

// The page's own buttons (the kind pills, a card's action) never take a Return, also after a click
// gave one of them the focus: the title keeps its Return, and anywhere else it is the footer's
// default alone that acts, publishing the import.
TEST_F(ImportSheetViewTest, ReturnClicksNoButtonOfThePage)
{
    // Text offers two kinds, so the page has its pills.
    const QString id = importFile(QStringLiteral("Sprint.txt"), "Agenda\nDemo the importer.\n");
    QDialog dialog;
    hostIn(dialog);
    // Clicks move the focus only in an active window, and the test depends on where the focus is.
    QApplication::setActiveWindow(&dialog);
    control(dialog, "import-prepare")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(dialog, "import-preparing") != nullptr; }));
    serverOffset += 5000;
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->draft && imports.item(id)->draft->state == ImportDraftState::ready; }));
    ASSERT_TRUE(waitUntil([&] { return control(dialog, "import-save") && control(dialog, "import-save")->isEnabled(); }));
    // Gathers the buttons outside the footer that could be pressed now. It is called again each
    // time, because a click can rebuild the page and leave old pointers behind.
    const auto pageButtons = [&] {
        QList<QPushButton*> page;
        const QWidget* footer = control<QWidget>(dialog, "import-footer");
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->isVisibleTo(&dialog) && button->isEnabled() && !footer->isAncestorOf(button))
                page << button;
        }
        return page;
    };
    QStringList clicked;
    std::unique_ptr<QObject> watching;
    const auto watchThePage = [&] {
        clicked.clear();
        // The connections hang on this object, so replacing it drops the earlier ones and no click
        // is noted twice.
        watching = std::make_unique<QObject>();
        for (QPushButton* page : pageButtons())
            QObject::connect(page, &QPushButton::clicked, watching.get(), [&clicked, page] { clicked << page->objectName(); });
    };

    const qsizetype count = pageButtons().size();
    // Fewer buttons would mean that the page shows no pills, and the loop would prove nothing.
    ASSERT_GE(count, 2);
    for (qsizetype index = 0; index < count; ++index) {
        QTest::mouseClick(pageButtons().value(index), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Watching begins after the mouse click, so the list holds just what the Return causes.
        watchThePage();
        auto* title = control<QLineEdit>(dialog, "import-title");
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::keyClick(title, Qt::Key_Return);
        EXPECT_EQ(clicked, QStringList()) << "Return in the title after a click on button " << index;
    }
    // The clicks on the pills may have started saves. The last part needs them finished, so that
    // the publish that follows comes from the Return on the pill.
    ASSERT_TRUE(waitUntil([&] { return !imports.savingId() && control(dialog, "import-save")->isEnabled(); }));
    QPushButton* pill = pageButtons().value(0);
    QTest::mouseClick(pill, Qt::LeftButton);
    // Confirms the situation to be tested: the click really left the focus on the pill.
    ASSERT_EQ(QApplication::focusWidget(), pill);
    watchThePage();
    QTest::keyClick(pill, Qt::Key_Return);
    EXPECT_EQ(clicked, QStringList()) << "Return on the clicked button";
    EXPECT_TRUE(waitUntil([&] { return !opened.empty(); })) << "the footer's default publishes";
}

// A save's answer shows the newer draft in place: a title typed meanwhile without Return stays in
// the field, with the focus and the scroll position, and is what the memory gets; the recording plays
// on in its own player, its address asked once.
TEST_F(ImportSheetViewTest, AnAnsweredSaveKeepsTheTypedTitleTheScrollAndTheRecording)
{
    FakeMediaPlayers players;
    // The factory is put in before the review is shown, so the page gets a fake player and the
    // test can count how many were made.
    imports.makeAudioPlayer = players.factory();
    QFile::copy(QStringLiteral(KELDRA_IMPORT_FIXTURES "/meeting.m4a"), files.filePath(QStringLiteral("Standup.m4a")));
    imports.importFiles({QUrl::fromLocalFile(files.filePath(QStringLiteral("Standup.m4a")))}, std::nullopt);
    const QString id = imports.items().back().id;
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind == Stage::Kind::preview; }));
    imports.startUpload(id);
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind == Stage::Kind::server; }));
    serverOffset += 5000;
    // A refresh fetches the ready draft directly, so this test needs no poll.
    runTask(imports.refresh());
    ASSERT_EQ(imports.item(id)->draft->state, ImportDraftState::ready);
    const std::string path = "/api/private/mobile/imports/" + id.toStdString();

    QDialog dialog;
    // Short enough for the page to scroll.
    hostIn(dialog, {workspace(QStringLiteral("ws-launch"), QStringLiteral("Product launch"))}, 360);
    ASSERT_TRUE(waitUntil([&] { return players.count() == 1 && imports.details().contains(id); }));
    auto* page = control<QScrollArea>(dialog, "import-review");
    ASSERT_TRUE(waitUntil([&] { return page->verticalScrollBar()->maximum() > 0; }));
    QCoreApplication::processEvents();

    auto* workspaceMenu = control<MenuPicker>(dialog, "import-workspace");
    // Entry 0 stands for no workspace, entry 1 is the single one handed to the dialog.
    workspaceMenu->menu()->actions().at(1)->trigger();
    // The request has not arrived yet, so what follows happens while the save is under way, which
    // is the case this test is about.
    ASSERT_EQ(backend.server().requests("PATCH", path).size(), 0u) << "the save is on its way";
    // QPointer becomes null when its widget is deleted. A rebuilt page would therefore not pass
    // for the old one in the comparison below.
    const QPointer<QLineEdit> title = control<QLineEdit>(dialog, "import-title");
    title->setFocus();
    title->selectAll();
    type(*title, QStringLiteral("Standup notes"));
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    // The value is read back after scrolling, because the bar limits it to its range.
    const int scrolled = page->verticalScrollBar()->value();
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->draft->workspaceId == QStringLiteral("ws-launch"); }));
    QCoreApplication::processEvents();

    auto* shown = control<QLineEdit>(dialog, "import-title");
    EXPECT_EQ(shown, title.data()) << "the field is the same field";
    EXPECT_EQ(shown->text(), QStringLiteral("Standup notes"));
    EXPECT_EQ(dialog.focusWidget(), shown);
    EXPECT_EQ(control<QScrollArea>(dialog, "import-review")->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(control<MenuPicker>(dialog, "import-workspace")->choice(), QStringLiteral("Product launch"));
    EXPECT_EQ(players.count(), 1) << "the recording plays on in its player";
    // Asking for the address a second time would mean that the player was set up again.
    EXPECT_EQ(backend.server().requests("GET", path + "/audio").size(), 1u);

    control(dialog, "import-save")->click();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].second, QStringLiteral("Standup notes"));
    const auto patched = backend.server().requests("PATCH", path);
    ASSERT_EQ(patched.size(), 2u);
    // The workspace save raised the revision from 1 to 2, and the title's save has to build on
    // that. It names the title alone, since the workspace is already stored.
    EXPECT_EQ(json::Json::parse(patched[1].body), json::Json::parse(R"({"revision":2,"title":"Standup notes"})"));
}

// Save to Memories pressed while the title's save is on its way starts once that save is answered,
// and only its own title save can stop it: the earlier save refused as stale leaves no text behind,
// the publish sends the title again and publishes. Until it starts the footer offers Save to
// Memories, and pressing it again sends nothing more.
TEST_F(ImportSheetViewTest, APublishPressedDuringARefusedSaveSavesTheTitleAndPublishes)
{
    QFile subtitles(QStringLiteral(KELDRA_IMPORT_FIXTURES "/speakers.vtt"));
    ASSERT_TRUE(subtitles.open(QIODevice::ReadOnly));
    const QString id = importFile(QStringLiteral("Standup.vtt"), subtitles.readAll());
    QDialog dialog;
    hostIn(dialog);
    control(dialog, "import-prepare")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(dialog, "import-preparing") != nullptr; }));
    serverOffset += 5000;
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(dialog, "import-review-transcript") != nullptr; }));
    const std::string path = "/api/private/mobile/imports/" + id.toStdString();
    // The refusal carries the draft as it is, still at revision 1. It must be scripted before the
    // title is typed, so that the title's save is the request that meets it.
    json::Json current;
    to_json(current, *imports.item(id)->draft);
    backend.server().failNext(
        "PATCH", path,
        scriptedReply(409, json::Json{{"error", "This import changed since you opened it."}, {"code", "conflict"}, {"draft", current}}.dump()));

    auto* title = control<QLineEdit>(dialog, "import-title");
    title->setFocus();
    title->selectAll();
    type(*title, QStringLiteral("Standup notes"));
    QTest::keyClick(title, Qt::Key_Return);
    // A QPointer shows whether the button survives the click, so the checks below do not touch a
    // deleted one.
    const QPointer<QPushButton> save = control(dialog, "import-save");
    // The title's save is still unanswered at this point. The publish is remembered and waits for
    // that answer.
    save->click();
    EXPECT_EQ(imports.savingId(), std::nullopt) << "the publish has not started";
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isVisibleTo(&dialog) && save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("Save to Memories"));
    // The second press must not queue another publish, which the single POST at the end proves.
    save->click();

    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].second, QStringLiteral("Standup notes"));
    EXPECT_FALSE(imports.saveErrors().contains(id));
    const auto patched = backend.server().requests("PATCH", path);
    ASSERT_EQ(patched.size(), 2u);
    // Both requests carry revision 1, because the refused one changed nothing and its reply named
    // the same draft.
    for (const auto& sent : patched)
        EXPECT_EQ(json::Json::parse(sent.body), json::Json::parse(R"({"revision":1,"title":"Standup notes"})"));
    const auto published = backend.server().requests("POST", path + "/publish");
    ASSERT_EQ(published.size(), 1u);
    // The repeated title save succeeded and made the draft revision 2, and the publish has to name
    // that one.
    EXPECT_EQ(json::Json::parse(published[0].body)["revision"], 2);
}

// A ready draft shows what the backend prepared under its label: notes as their text, a transcript
// by its lines. The loading card stands in until the detail arrives.
TEST_F(ImportSheetViewTest, TheReviewShowsThePreparedNotesOrTranscript)
{
    QFile subtitles(QStringLiteral(KELDRA_IMPORT_FIXTURES "/standup.srt"));
    ASSERT_TRUE(subtitles.open(QIODevice::ReadOnly));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* card;
    } cases[] = {
        {"Plan.md", "# Plan\nShip on Friday.\n", "import-review-notes"},
        {"Standup.srt", subtitles.readAll(), "import-review-transcript"},
    };
    // Both cases share one coordinator, so the second file comes in while the first import is
    // still known.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = importFile(QLatin1String(c.name), c.bytes);
        auto sheet = makeSheet();
        control(*sheet, "import-prepare")->click();
        ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-preparing") != nullptr; }));
        // Without the delay the detail could arrive before the loading card is ever seen. The
        // reply itself stays the backend's own.
        devserver::Fault slowDetail;
        slowDetail.delay = 2s;
        // Both the coordinator and the loading card ask for the detail.
        backend.server().failNext("GET", "/api/private/mobile/imports/" + id.toStdString(), slowDetail, 2);
        serverOffset += 5000;
        sleeps.advance(2s);
        ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-review-loading") != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, c.card) != nullptr; }));
        EXPECT_EQ(control<QWidget>(*sheet, "import-review-loading"), nullptr);

        ASSERT_TRUE(imports.details().contains(id));
        // The detail holds what the backend really prepared, so the card is compared with that and
        // not with the text of the file.
        const ImportContent prepared = *imports.details().at(id).content;
        QWidget* card = control<QWidget>(*sheet, c.card);
        QStringList texts;
        // Only direct children are read. The labels inside a transcript's lines lie deeper and
        // would otherwise mix with the card's heading.
        for (const QWidget* part : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (const auto* label = qobject_cast<const QLabel*>(part))
                texts << label->text();
            else if (const auto* reading = qobject_cast<const SelectableText*>(part))
                texts << reading->text();
        }
        if (prepared.kind == ImportContent::Kind::notes) {
            EXPECT_EQ(texts, (QStringList{QStringLiteral("NOTES"), prepared.text}));
        } else {
            ASSERT_GT(prepared.lines.size(), 1u);
            // The count in the heading comes from the prepared lines. It is checked to be above
            // one first, because the heading uses the plural.
            EXPECT_EQ(texts, QStringList{QStringLiteral("TRANSCRIPT \u00B7 %1 LINES").arg(prepared.lines.size())});
            const auto* lines = card->findChild<ImportLines*>();
            ASSERT_NE(lines, nullptr);
            // One child widget for each line: nothing is left out or gathered into a summary.
            EXPECT_EQ(lines->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(),
                      qsizetype(prepared.lines.size()));
        }
    }
}

// Every new version of the draft shows: a detail fetched again for the same import replaces the
// notes, and a failure whose message changes says the new message.
TEST_F(ImportSheetViewTest, TheReviewFollowsEveryNewVersionOfTheDraft)
{
    const QString id = importFile(QStringLiteral("Plan.md"), "# Plan\nShip on Friday.\n");
    auto sheet = makeSheet();
    control(*sheet, "import-prepare")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-preparing") != nullptr; }));
    serverOffset += 5000;
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-review-notes") != nullptr; }));
    // Gathers the texts of a named part, or an empty list if that part is not on the page, so a
    // check for a missing text fails with a readable message and does not crash.
    const auto shownTexts = [&](const char* part) {
        QStringList texts;
        if (QWidget* shown = control<QWidget>(*sheet, part)) {
            for (const QLabel* label : shown->findChildren<QLabel*>())
                texts << label->text();
            for (const SelectableText* reading : shown->findChildren<SelectableText*>())
                texts << reading->text();
        }
        return texts;
    };

    ImportDraft draft = *imports.item(id)->draft;
    json::Json detail;
    // A detail is the draft's own keys plus the content, so the encoded draft can be completed in
    // place.
    to_json(detail, draft);
    detail["content"] = json::Json{{"kind", "notes"}, {"text", "Ship on Monday."}};
    devserver::Fault again;
    again.status = 200;
    again.body = detail.dump();
    backend.server().failNext("GET", "/api/private/mobile/imports/" + id.toStdString(), again);
    // The draft itself is unchanged and only the content differs. A page that compared drafts
    // alone would keep the old notes.
    runTask(imports.loadDetail(id));
    ASSERT_EQ(imports.details().at(id).content->text, QStringLiteral("Ship on Monday."));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownTexts("import-review-notes").contains(QStringLiteral("Ship on Monday."))) << "the new notes";
    // The same content fetched again with a saved title keeps the card as it is.
    const QWidget* notes = control<QWidget>(*sheet, "import-review-notes");
    json::Json saved = detail;
    saved["title"] = "Plan, renamed";
    again.body = saved.dump();
    backend.server().failNext("GET", "/api/private/mobile/imports/" + id.toStdString(), again);
    runTask(imports.loadDetail(id));
    QCoreApplication::processEvents();
    // The same pointer means the same widget. Rebuilding the card for a new title would lose
    // things like a selection in the text.
    EXPECT_EQ(control<QWidget>(*sheet, "import-review-notes"), notes);

    draft.state = ImportDraftState::failed;
    // Between the two rounds only the message differs: id, state, category and code stay the same.
    // The page has to compare the error's text as well.
    for (const char* message : {"The file could not be read.", "The backend ran out of time."}) {
        SCOPED_TRACE(message);
        draft.error = ImportDraftError{QStringLiteral("internal"), QStringLiteral("failed"), QLatin1String(message)};
        listOnServer({draft});
        ASSERT_EQ(imports.item(id)->draft->error->message, QLatin1String(message));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownTexts("import-failed").contains(QLatin1String(message)))
            << shownTexts("import-failed").join(u'|').toStdString();
    }
}

// A published draft says where it went and a discarded one that it is gone, each under its
// symbol, with nothing to edit and nothing turning.
TEST_F(ImportSheetViewTest, PublishedAndDiscardedDraftsSayWhatBecameOfThem)
{
    const struct {
        ImportDraftState state;
        const char* symbol;
        QStringList texts;
    } cases[] = {
        {ImportDraftState::published, "checkmark.circle", {QStringLiteral("Standup is in Memories")}},
        {ImportDraftState::discarded, "trash", {QStringLiteral("Discarded"), QStringLiteral("This import was discarded.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        ImportDraft draft;
        draft.id = QStringLiteral("draft-1");
        draft.kind = ImportKind::notes;
        draft.title = QStringLiteral("Standup");
        draft.state = c.state;
        // Built straight from a draft the coordinator does not know, so only the pane's own choice
        // of texts is at work.
        ImportDraftPane pane(imports, draft, {});
        QStringList texts;
        const QLabel* symbol = nullptr;
        for (const QLabel* label : pane.findChildren<QLabel*>()) {
            // The symbol is the label with a picture. Labels with neither picture nor text are
            // left out, so the list can be compared whole.
            if (!label->pixmap().isNull())
                symbol = label;
            else if (!label->text().isEmpty())
                texts << label->text();
        }
        EXPECT_EQ(texts, c.texts);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->pixmap().toImage(),
                  Symbols::pixmap(QLatin1String(c.symbol), 30, Palette::accent(), symbol->devicePixelRatioF()).toImage());
        EXPECT_EQ(pane.findChild<ProgressSpinner*>(), nullptr);
        EXPECT_EQ(pane.findChild<QLineEdit*>(), nullptr);
        // With no title field there is nothing typed that a save would have to pick up.
        EXPECT_EQ(pane.typedTitle(), std::nullopt);
    }
}

// The waiting view: the title in the heading green and the stage in the muted ink, 6 apart; a bar
// in the accent from 1 % on, a spinner before; the note about closing only for a recording.
TEST_F(ImportSheetViewTest, TheWaitingViewShowsItsProgressInItsOwnInks)
{
    // The row at 0 % is the edge case: the progress is known, yet there is no bar, because an
    // empty one would look like standstill.
    const struct {
        const char* what;
        ImportKind kind;
        std::optional<qint64> progress;
        bool bar;
    } cases[] = {
        {"a recording at 40 %", ImportKind::audio, 40, true},
        {"notes without progress", ImportKind::notes, std::nullopt, false},
        {"a transcript at 0 %", ImportKind::transcript, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportDraft draft;
        draft.id = QStringLiteral("draft-1");
        draft.kind = c.kind;
        draft.title = QStringLiteral("Weekly sync");
        draft.state = ImportDraftState::preparing;
        draft.progressPct = c.progress;
        ImportDraftPane pane(imports, draft, {});
        pane.resize(600, 500);
        pane.show();
        QCoreApplication::processEvents();
        const auto* title = pane.findChild<QLabel*>(QStringLiteral("import-preparing-title"));
        const auto* stage = pane.findChild<QLabel*>(QStringLiteral("import-stage"));
        ASSERT_TRUE(title && stage);
        // The gap runs from the title's lower edge to the stage's upper edge, so it holds whatever
        // the height of the fonts.
        EXPECT_EQ(stage->y() - (title->y() + title->height()), 6);
        auto* bar = pane.findChild<QProgressBar*>(QStringLiteral("import-progress"));
        ASSERT_EQ(bar != nullptr, c.bar);
        // Exactly one of the two is there: the spinner stands in as long as there is no bar.
        EXPECT_EQ(pane.findChild<ProgressSpinner*>() != nullptr, !c.bar);
        EXPECT_EQ(pane.findChild<QLabel*>(QStringLiteral("import-preparing-note")) != nullptr, c.kind == ImportKind::audio);
        if (bar) {
            EXPECT_EQ(bar->value(), 40);
            EXPECT_EQ(bar->maximum(), 100);
            EXPECT_EQ(bar->width(), 280);
        }
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const char* appearance = dark ? "dark" : "light";
            // The colours are written out and not taken from Palette, so a change of the palette
            // itself shows here too.
            const struct {
                const QWidget* widget;
                QPalette::ColorRole part;
                const char* light;
                const char* dark;
            } inks[] = {
                {title, QPalette::WindowText, "#344a40", "#a9cdba"},
                {stage, QPalette::WindowText, "#525252", "#beb6b0"},
                {pane.findChild<QLabel*>(QStringLiteral("import-preparing-note")), QPalette::WindowText, "#737373", "#a39b95"},
                {bar, QPalette::Highlight, "#b85520", "#d0652a"},
            };
            // The widgets were made before the switch, so this also shows that they follow a
            // change of appearance while they are open.
            for (const auto& ink : inks) {
                // The note and the bar are missing in some rows, and their entries are then null.
                if (ink.widget)
                    EXPECT_EQ(ink.widget->palette().color(ink.part).name().toStdString(), dark ? ink.dark : ink.light)
                        << ink.widget->objectName().toStdString() << ' ' << appearance;
            }
        }
        Appearance::shared().setOverride(std::nullopt);
    }
}

// A recording waiting on the backend says that it goes on without the program, in every line of
// that note.
TEST_F(ImportSheetViewTest, ARecordingsWaitingNoteShowsWhole)
{
    QFile recording(QStringLiteral(KELDRA_IMPORT_FIXTURES "/meeting.m4a"));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    importFile(QStringLiteral("Weekly.m4a"), recording.readAll());
    auto sheet = makeSheet();
    control(*sheet, "import-prepare")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QWidget>(*sheet, "import-preparing-note") != nullptr; }));
    QCoreApplication::processEvents();
    const auto* note = control<QLabel>(*sheet, "import-preparing-note");
    EXPECT_LE(note->width(), 420);
    // The note wraps within at most 420. Its height must cover what the text needs at the width it
    // really got, or the last line would be cut.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "no line of the note is cut off";
    // Only a recording offers this button; the saving test above checks that a text file does not.
    EXPECT_NE(control(*sheet, "import-continue-background"), nullptr);
}

// The activity button counts what needs attention and its popover lists stopped uploads and
// drafts, ready first.
TEST_F(ImportSheetViewTest, TheActivityListsStoppedUploadsAndDraftsReadyFirst)
{
    ImportsActivityButton button(imports);
    EXPECT_FALSE(button.isVisibleTo(nullptr) && !button.isHidden()) << "nothing to show";
    const QString id = importFile(QStringLiteral("Later.txt"), "later\n");
    imports.startUpload(id);
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind == Stage::Kind::server; }));
    // While the sheet shows an import, the sheet speaks for it. Once it is closed, the running
    // import is counted by the button.
    imports.sheetDidClose();
    EXPECT_FALSE(button.isHidden());
    EXPECT_EQ(button.helpText(), QStringLiteral("Imports: 1 in progress, 0 ready to review"));

    // Copies of a real draft with another id, state and time. The ready one is dated earlier than
    // the failed one, so a plain order by newest first would put failed on top.
    ImportDraft ready = *imports.item(id)->draft;
    ready.id = QStringLiteral("other");
    ready.state = ImportDraftState::ready;
    ready.updatedAt = QStringLiteral("2000");
    ImportDraft failed = ready;
    failed.id = QStringLiteral("failed");
    failed.state = ImportDraftState::failed;
    failed.updatedAt = QStringLiteral("3000");
    const std::vector<ImportDraft> order = visibleImportDrafts({failed, *imports.item(id)->draft, ready});
    // The order is ready, then under way, then failed.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].id, QStringLiteral("other"));
    EXPECT_EQ(order[1].id, id);
    EXPECT_EQ(order[2].id, QStringLiteral("failed"));

    button.show();
    button.click();
    ASSERT_TRUE(waitUntil([&] { return button.popover() != nullptr; }));
    EXPECT_TRUE(imports.activityOpen());
    QWidget* row = button.popover()->findChild<QWidget*>(QStringLiteral("import-row-") + id);
    ASSERT_NE(row, nullptr);
    screenshotsLightAndDark(*button.popover(), QStringLiteral("imports-activity-popover"));
    // The title in the primary ink, the stage in the secondary one.
    Appearance::shared().setOverride(true);
    // Colours are gathered from the labels as a set, so the check does not depend on the order in
    // which the row builds them.
    QList<QRgb> inks;
    for (const QLabel* label : row->findChildren<QLabel*>())
        inks.append(label->palette().color(QPalette::WindowText).rgb());
    EXPECT_TRUE(inks.contains(Palette::ink().rgb()));
    EXPECT_TRUE(inks.contains(Palette::mutedInk().rgb()));
    Appearance::shared().setOverride(std::nullopt);
    // Showing an import closes the popover and hands the import over to the sheet, so both states
    // are checked.
    buttonTitled(*row, "Show")->click();
    EXPECT_FALSE(imports.activityOpen());
    EXPECT_EQ(imports.presentedIds(), QStringList{id});
}

// A stopped upload with a long title keeps the popover at its width: the title ends in an ellipsis,
// both of the row's buttons show whole and nothing scrolls sideways.
TEST_F(ImportSheetViewTest, TheActivityRowsFitThePopoverWidth)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString title = QStringLiteral("Quarterly planning review with the whole leadership team and the board");
    // Writes the record that an unfinished upload leaves behind, as if an earlier run had ended in
    // the middle of it.
    ImportUploadRecordStore(*imports.importRoot())
        .upsert({id, ImportKind::notes, QStringLiteral("plan.pdf"), id + QStringLiteral("/source.pdf"), 3,
                 QString(64, u'0'), title, std::nullopt});
    // Leaving the account and binding it again makes the coordinator read the store anew. Without
    // this the record just written would stay unnoticed.
    imports.deactivate();
    imports.setAccount(QStringLiteral("sheet-account"));
    ASSERT_EQ(imports.interruptedUploads().size(), 1u);

    ImportsActivityButton button(imports);
    button.show();
    button.click();
    ASSERT_TRUE(waitUntil([&] { return button.popover() != nullptr; }));
    QWidget& popover = *button.popover();
    auto* scroll = popover.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "one row needs no scrolling";
    // The width is fixed, so a long title has to give way to the buttons and not widen the window.
    EXPECT_EQ(popover.width(), 380);
    for (const char* name : {"Resume Upload", "Discard"}) {
        QPushButton* action = buttonTitled(popover, name);
        ASSERT_NE(action, nullptr) << name;
        // The button's rectangle is moved into the popover's coordinates, so that contains() tests
        // the button as a whole and not just its corner.
        const QRect shown(action->mapTo(&popover, QPoint(0, 0)), action->size());
        EXPECT_TRUE(popover.rect().contains(shown)) << name;
    }
    const auto* titleLabel = popover.findChild<LineLimitedLabel*>();
    ASSERT_NE(titleLabel, nullptr);
    // The label keeps the full title and shortens only what it shows, so the whole text can still
    // be had from it.
    EXPECT_EQ(titleLabel->fullText(), title);
    EXPECT_TRUE(titleLabel->text().endsWith(QChar(0x2026)));
}

// The activity's looks, the popover's rows in every state next to one that prepares with a long
// stage text: each row's actions end 12 inside the popover's 380 points, and only the actions the
// list of actions names carry identifiers. The button is the tray alone, even under the pointer,
// and its badge reaches past its corner, 2 right and 1 up.
TEST_F(ImportSheetViewTest, TheActivityLooks)
{
    const QString stopped = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ImportUploadRecordStore(*imports.importRoot())
        .upsert({stopped, ImportKind::notes, QStringLiteral("plan.md"), stopped + QStringLiteral("/source.md"), 3,
                 QString(64, u'0'), QStringLiteral("Plan"), std::nullopt});
    imports.deactivate();
    imports.setAccount(QStringLiteral("sheet-account"));
    // Awaited here for the same reason as in the fixture: the reload started by the binding must
    // not answer later and replace the list set below.
    runTask(imports.refresh());
    const struct {
        const char* id;
        ImportDraftState state;
        std::optional<QString> phase;
        std::optional<qint64> progress;
        // Object names of the row's buttons from left to right. An empty one stands for a button
        // that is there but has no name.
        QStringList identifiers;
    } rows[] = {
        {"ready", ImportDraftState::ready, std::nullopt, std::nullopt, {QStringLiteral("import-row-review"), QString()}},
        {"reading", ImportDraftState::preparing, QStringLiteral("parsing"), 42, {QString(), QString()}},
        {"transcribing", ImportDraftState::preparing, QStringLiteral("transcribing"), 7, {QString(), QString()}},
        {"uploading", ImportDraftState::uploading, QStringLiteral("uploading"), 63, {QString(), QString()}},
        {"failed", ImportDraftState::failed, std::nullopt, std::nullopt,
         {QStringLiteral("import-row-retry"), QStringLiteral("import-row-discard")}},
        {"published", ImportDraftState::published, std::nullopt, std::nullopt, {QStringLiteral("import-row-open")}},
    };
    std::vector<ImportDraft> drafts;
    for (const auto& row : rows) {
        ImportDraft draft;
        draft.id = QLatin1String(row.id);
        draft.kind = ImportKind::audio;
        draft.state = row.state;
        draft.phase = row.phase;
        draft.progressPct = row.progress;
        draft.title = QStringLiteral("Weekly planning with the whole team");
        draft.updatedAt = QStringLiteral("2026-01-01T00:00:00Z");
        drafts.push_back(draft);
    }
    listOnServer(drafts);
    // The stopped upload is not among these entries, which hold the backend's drafts, so the
    // numbers match exactly.
    ASSERT_EQ(imports.activityEntries().size(), drafts.size());

    Appearance::shared().setOverride(true);
    // Held as the memories header holds it: in a row just as tall as the button.
    QWidget window;
    window.resize(200, 80);
    auto* trailing = new QWidget(&window);
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new ImportsActivityButton(imports, trailing);
    row->addWidget(button);
    // The holder is 28 by 28, so the badge reaches beyond the button and its parent alike. A badge
    // cut off by either of them would miss the pixels read below.
    trailing->setGeometry(100, 30, 28, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRect face(button->mapTo(&window, QPoint(0, 0)), button->size());
    EXPECT_EQ(face.size(), QSize(28, 28));
    ASSERT_NE(button->badge(), nullptr);
    const QRect badge(button->badge()->mapTo(&window, QPoint(0, 0)), button->badge()->size());
    // With the face at 100, 30 and 28 wide, the badge must end at 100 + 28 + 2 = 130 and begin at
    // 30 - 1 = 29.
    EXPECT_EQ(badge.x() + badge.width(), face.x() + face.width() + 2);
    EXPECT_EQ(badge.y(), face.y() - 1);
    EXPECT_EQ(badge.height(), 12);
    // Makes the button draw itself as if the pointer were over it, without moving a real pointer.
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage drawn = window.grab().toImage();
    // The capsule's edge rows are smoothed: near the accent, not on it.
    const auto accented = [&](QPoint at) {
        // Each colour channel may be off by less than 24, which takes in a smoothed edge.
        const QColor seen = drawn.pixelColor(at);
        const QColor accent = Palette::accent();
        return std::abs(seen.red() - accent.red()) < 24 && std::abs(seen.green() - accent.green()) < 24
            && std::abs(seen.blue() - accent.blue()) < 24;
    };
    EXPECT_TRUE(accented(QPoint(face.x() + face.width(), badge.center().y()))) << "the badge past the button's right edge";
    EXPECT_TRUE(accented(QPoint(badge.x() + badge.width() / 2, face.y() - 1))) << "the badge above the button's top edge";
    // The page's colour, taken 4 pixels to the left of the button. Points of the button with the
    // same colour show that it draws no background.
    const QRgb page = drawn.pixelColor(face.x() - 4, face.y() + 14).rgb();
    // The upper right corner is left out, because the badge covers it.
    for (const QPoint corner : {QPoint(1, 1), QPoint(1, 26), QPoint(26, 26), QPoint(14, 26)})
        EXPECT_EQ(drawn.pixelColor(face.topLeft() + corner).rgb(), page) << "no face under the pointer";
    button->setAttribute(Qt::WA_UnderMouse, false);

    button->click();
    ASSERT_TRUE(waitUntil([&] { return button->popover() != nullptr; }));
    QWidget& popover = *button->popover();
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.width(), 380);
    screenshotsLightAndDark(popover, QStringLiteral("imports-activity-in-progress"));
    const auto titles = [](const QWidget& holder) {
        std::vector<QPushButton*> buttons;
        for (QPushButton* action : holder.findChildren<QPushButton*>())
            buttons.push_back(action);
        // findChildren goes by the order of creation. Sorting by position lets the names be
        // compared as the eye reads the row.
        std::sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        return buttons;
    };
    const auto expectInside = [&](QWidget& holder, const QStringList& identifiers) {
        const std::vector<QPushButton*> actions = titles(holder);
        ASSERT_EQ(actions.size(), std::size_t(identifiers.size()));
        for (std::size_t i = 0; i < actions.size(); ++i) {
            SCOPED_TRACE(actions[i]->text().toStdString());
            EXPECT_EQ(actions[i]->objectName(), identifiers[qsizetype(i)]);
            const QRect shown(actions[i]->mapTo(&popover, QPoint(0, 0)), actions[i]->size());
            EXPECT_GE(shown.x(), 0);
            // The popover's 380 less the margin of 12 leaves 368 as the last allowed edge.
            EXPECT_LE(shown.x() + shown.width(), 368);
        }
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.id);
        QWidget* shown = popover.findChild<QWidget*>(QStringLiteral("import-row-") + QLatin1String(c.id));
        ASSERT_NE(shown, nullptr);
        expectInside(*shown, c.identifiers);
    }
    QWidget* upload = popover.findChild<QWidget*>(QStringLiteral("import-row-upload-") + stopped);
    ASSERT_NE(upload, nullptr);
    // The stopped upload has a row of its own kind, named after its id, and keeps to the same
    // limits.
    expectInside(*upload, {QStringLiteral("import-row-resume-upload"), QString()});
    // A range of zero means that there is nothing to scroll to, which says more than a hidden bar
    // would.
    EXPECT_FALSE(popover.findChild<QScrollArea*>()->horizontalScrollBar()->maximum() > 0);
    Appearance::shared().setOverride(std::nullopt);
}

// The popover is a window that screen readers list, its rows read whole, and the window's
// shortcuts keep working while it is open; Escape closes it.
TEST_F(ImportSheetViewTest, TheActivityIsReadableAndLeavesTheWindowsKeysWorking)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Again the trace of an upload that an earlier run did not finish; the rebinding below makes
    // it appear in the popover.
    ImportUploadRecordStore(*imports.importRoot())
        .upsert({id, ImportKind::notes, QStringLiteral("plan.md"), id + QStringLiteral("/source.md"), 3,
                 QString(64, u'0'), QStringLiteral("Plan"), std::nullopt});
    imports.deactivate();
    imports.setAccount(QStringLiteral("sheet-account"));

    QWidget window;
    QAction importKey(&window);
    importKey.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    // The shortcut belongs to the window behind. It has to work although the popover is a window
    // of its own and is the active one.
    importKey.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&importKey);
    int imported = 0;
    QObject::connect(&importKey, &QAction::triggered, [&] { ++imported; });
    auto* button = new ImportsActivityButton(imports, &window);
    window.show();
    button->click();
    ASSERT_TRUE(waitUntil([&] { return button->popover() != nullptr; }));
    QWidget* popover = button->popover();

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    bool listed = false;
    // The accessible application lists the top-level windows as its children, so a popover missing
    // here could not be reached by a screen reader.
    for (int i = 0; i < application->childCount(); ++i)
        listed = listed || application->child(i)->object() == popover;
    EXPECT_TRUE(listed) << "the popover is among the application's windows";
    const auto* note = popover->findChild<QLabel*>(QStringLiteral("import-row-upload-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Upload stopped when Keldra quit"));
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "no line of it is cut off";

    // The key is sent to the popover, so the popover must be the active window before the check
    // means anything.
    QApplication::setActiveWindow(popover);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == popover; }));
    QTest::keyClick(popover, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(imported, 1);
    // Closing by key also has to tell the coordinator, or the activity would still count as open.
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(imports.activityOpen());
}

// Each import component as the screens place it: a document card names its kind, a tile wears its
// memory type's colours, a notice its warm fill, a message takes actions and lines read whole.
TEST_F(ImportSheetViewTest, TheComponentsShowTheirKindsAndColours)
{
    // The ending is compared without regard to case, and whatever is not a PDF is called a Word
    // document, even a name without an ending.
    const std::pair<const char*, const char*> documents[] = {{"plan.pdf", "PDF document"},
                                                            {"Scan.PDF", "PDF document"},
                                                            {"plan.docx", "Word document"},
                                                            {"old.doc", "Word document"},
                                                            {"notes", "Word document"}};
    for (const auto& [name, label] : documents)
        EXPECT_EQ(ImportDocumentCard::kindLabel(QLatin1String(name)), QLatin1String(label)) << name;
    for (const char* fixture : {"plan.pdf", "plan.docx"}) {
        QFile document(QStringLiteral(KELDRA_IMPORT_FIXTURES "/") + QLatin1String(fixture));
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        const QString id = importFile(QLatin1String(fixture), document.readAll());
        ImportPreviewForm form(imports, *imports.item(id), {});
        auto* card = form.findChild<ImportDocumentCard*>(QStringLiteral("import-preview-document"));
        ASSERT_NE(card, nullptr) << fixture;
        QStringList texts;
        for (const QLabel* label : card->findChildren<QLabel*>())
            texts.append(label->text());
        // The card shows the label in capitals, while kindLabel returns it in ordinary writing.
        const QString kind = QLatin1String(fixture).endsWith(QLatin1String("pdf")) ? QStringLiteral("PDF DOCUMENT")
                                                                                  : QStringLiteral("WORD DOCUMENT");
        EXPECT_TRUE(texts.contains(kind)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Keldra reads the text from this document when you continue. "
                                                  "You'll see it before anything is saved.")));
        const QLabel* note = form.findChild<QLabel*>(QStringLiteral("import-review-note"));
        ASSERT_NE(note, nullptr);
        Appearance::shared().setOverride(true);
        EXPECT_EQ(note->palette().color(QPalette::WindowText).rgb(), Palette::mutedInk().rgb()) << "the secondary ink";
        Appearance::shared().setOverride(std::nullopt);
    }

    // The tile colours below are those of the light appearance, so it is set explicitly and does
    // not depend on the system.
    Appearance::shared().setOverride(false);
    const std::tuple<ImportKind, QRgb, QRgb> tiles[] = {{ImportKind::audio, 0xFFF7ED, 0xB85520},
                                                       {ImportKind::notes, 0xEFF6FF, 0x2563EB},
                                                       {ImportKind::transcript, 0xF0FDF4, 0x3B7D5E}};
    for (const auto& [kind, fill, tint] : tiles) {
        VantleKindTile tile(kind, 44);
        // The table leaves out the alpha. QRgb keeps it in the top byte, so 0xFFF7ED becomes the
        // opaque 0xFFFFF7ED.
        EXPECT_EQ(tile.fill().rgb(), 0xFF000000 | fill) << rawValue(kind).toStdString();
        EXPECT_EQ(tile.tint().rgb(), 0xFF000000 | tint) << rawValue(kind).toStdString();
        const QImage drawn = tile.grab().toImage();
        // For a tile of 44, the pixel at 2, 22 is halfway down near the left side, where the
        // rounding has ended.
        EXPECT_EQ(drawn.pixelColor(2, 22).rgb(), tile.fill().rgb()) << "filled to its sides";
        EXPECT_NE(drawn.pixelColor(0, 0).rgb(), tile.fill().rgb()) << "with rounded corners";
        // The tile only repeats what the text beside it says, so screen readers pass over it.
        EXPECT_TRUE(accessibility::isHidden(&tile));
    }
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        VantleNotice notice(QStringLiteral("This file is already in Memories."));
        notice.resize(300, 60);
        const QImage warm = notice.grab().toImage();
        // The notice keeps its warm fill in the dark appearance, so a fixed colour is expected in
        // both passes.
        EXPECT_EQ(warm.pixelColor(6, 30).rgb(), 0xFFFFF7EDu) << "the same fill in both";
        bool signed_ = false;
        // Looks for any pixel that is not the fill in the 16 by 16 square starting at 12, 12,
        // whatever the sign's shape or colour.
        for (int y = 12; y < 28 && !signed_; ++y) {
            for (int x = 12; x < 28 && !signed_; ++x)
                signed_ = warm.pixelColor(x, y).rgb() != 0xFFFFF7EDu;
        }
        EXPECT_TRUE(signed_) << "the warning sign is drawn before the text";
        EXPECT_NE(notice.findChild<QLabel*>(QStringLiteral("import-notice-text")), nullptr);
    }
    Appearance::shared().setOverride(std::nullopt);

    VantleImportMessage idle(QStringLiteral("trash"), QStringLiteral("Discarded"), QString(), false);
    EXPECT_EQ(idle.findChild<ProgressSpinner*>(), nullptr);
    auto* action = new QPushButton(QStringLiteral("Import as Notes"));
    // Adding the button to the layout gives it to the message, which then deletes it; the test
    // need not.
    idle.actions()->addWidget(action);
    EXPECT_TRUE(idle.isAncestorOf(action));
    VantleImportMessage busy(QStringLiteral("arrow.up.circle"), QStringLiteral("Uploading"), QStringLiteral("Keep open."), true);
    EXPECT_NE(busy.findChild<ProgressSpinner*>(), nullptr);

    ImportLine first;
    // 3725 = 3600 + 2 * 60 + 5, shown as 1:02:05. The second line starts at -4, which is shown as
    // 0:00.
    first.start = 3725;
    first.speaker = QStringLiteral("Alex");
    first.text = QStringLiteral("We ship on Friday.");
    ImportLine second;
    second.start = -4;
    second.text = QStringLiteral("Then fixes.");
    ImportLines lines({first, second});
    QStringList times;
    for (const QLabel* time : lines.findChildren<QLabel*>(QStringLiteral("import-line-time")))
        times.append(time->text());
    EXPECT_EQ(times, (QStringList{QStringLiteral("1:02:05"), QStringLiteral("0:00")}));
    test::expectEqualDigitsLabel(*lines.findChild<QLabel*>(QStringLiteral("import-line-time")));
    // The second line has no speaker and must have no empty label in its place.
    EXPECT_EQ(lines.findChildren<QLabel*>(QStringLiteral("import-line-speaker")).size(), 1);
    QStringList spoken;
    for (const QWidget* row : lines.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        spoken.append(row->accessibleName());
    // The row is read as one sentence, and an absent speaker leaves no stray comma.
    EXPECT_EQ(spoken, (QStringList{QStringLiteral("1:02:05, Alex, We ship on Friday."), QStringLiteral("0:00, Then fixes.")}));
    // Each row sits on the baseline of its first text: the speaker's, else the line's.
    lines.resize(400, lines.heightForWidth(400));
    lines.show();
    // The positions of the rows are read next, so the layout is carried out now and not at the
    // next event.
    lines.layout()->activate();
    for (const QWidget* row : lines.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(row->accessibleName().toStdString());
        const auto* time = row->findChild<QLabel*>(QStringLiteral("import-line-time"));
        // A baseline lies one ascent below the top of the text, and the time label has a top
        // margin that moves it down to meet the other font.
        const qreal timeBaseline = time->y() + time->contentsMargins().top() + QFontMetricsF(time->font()).ascent();
        qreal firstBaseline = 0;
        if (const auto* speaker = row->findChild<QLabel*>(QStringLiteral("import-line-speaker"))) {
            const QFontMetricsF metrics(speaker->font());
            // The speaker's text is centred in its label, so half of the spare height comes before
            // the ascent.
            firstBaseline = speaker->y() + (speaker->height() - metrics.height()) / 2 + metrics.ascent();
        } else {
            const auto* text = row->findChild<SelectableText*>(QStringLiteral("import-line-text"));
            // The returned height is not used. The call comes first because a block's layout has
            // lines to read only after the document has been laid out.
            text->heightForWidth(text->width());
            const QTextLine first = text->document()->firstBlock().layout()->lineAt(0);
            firstBaseline = text->y() + first.y() + first.ascent();
        }
        // One pixel is allowed for rounding, since widgets sit on whole pixels and font metrics do
        // not.
        EXPECT_NEAR(timeBaseline, firstBaseline, 1);
    }

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const std::string appearance = dark ? "dark" : "light";
        // Reading text is the primary ink, not the near-black of lists; notes and a line's text are
        // serif 16 with 3 and 2 points between their lines, and can be selected.
        ImportLines inked({first});
        QWidget* header = import_components::header(ImportKind::audio, QStringLiteral("Audio"), QStringLiteral("Weekly sync"),
                                                    QString(), nullptr);
        const auto* titleLabel = header->findChild<QLabel*>(QStringLiteral("import-header-title"));
        ASSERT_NE(titleLabel, nullptr);
        EXPECT_EQ(titleLabel->palette().color(QPalette::WindowText).rgb(), Palette::ink().rgb()) << "header title " << appearance;
        // Kind and title form a single name, so a screen reader does not stop at each label. The
        // empty detail adds nothing to it.
        EXPECT_EQ(header->accessibleName(), QStringLiteral("Audio, Weekly sync")) << "one element";
        // Made without a parent, so the test has to delete it, as it does with the text, the cards
        // and the button below.
        delete header;
        SelectableText* notes = import_components::text(QStringLiteral("Notes"), nullptr);
        const std::tuple<const SelectableText*, const char*, qreal> readings[] = {
            {inked.findChild<SelectableText*>(QStringLiteral("import-line-text")), "line text", 2},
            {notes, "reading text", 3}};
        for (const auto& [reading, what, spacing] : readings) {
            ASSERT_NE(reading, nullptr) << what;
            const QTextBlock block = reading->document()->firstBlock();
            // The colour and font are read from the text's own format, because that is what the
            // document draws with, whatever the widget's palette says.
            const QTextCharFormat shown = block.begin().fragment().charFormat();
            EXPECT_EQ(shown.foreground().color().rgb(), Palette::ink().rgb()) << what << ' ' << appearance;
            const QFont serif = Fonts::named(QStringLiteral("Charter-Roman"), 16);
            EXPECT_EQ(shown.font().family(), serif.family()) << what;
            EXPECT_EQ(shown.font().pointSizeF(), serif.pointSizeF()) << what;
            // This type adds a fixed distance between lines. With the default type the number
            // would not be read as a distance.
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight)) << what;
            EXPECT_EQ(block.blockFormat().lineHeight(), spacing) << what;
            EXPECT_TRUE(reading->textInteractionFlags() & Qt::TextSelectableByMouse) << what;
        }
        EXPECT_EQ(notes->text(), QStringLiteral("Notes"));
        delete notes;

        // Cards: 16 points inside, 12 between, their fill rounded by 20 inside a hairline.
        for (const bool field : {false, true}) {
            // The flag chooses the fill: the panel's surface when it is set, the card's when it is
            // not.
            QFrame* card = import_components::card(field, QStringLiteral("import-card"), nullptr);
            card->resize(240, 120);
            const QBoxLayout* inside = import_components::cardLayout(*card);
            EXPECT_EQ(inside->contentsMargins(), QMargins(16, 16, 16, 16));
            EXPECT_EQ(inside->spacing(), 12);
            const QImage drawn = card->grab().toImage();
            const QColor fill = field ? Palette::panelBackground() : Palette::cardBackground();
            EXPECT_EQ(drawn.pixelColor(120, 60).rgb(), fill.rgb()) << appearance;
            EXPECT_EQ(drawn.pixelColor(120, 0).rgb(), Palette::border().rgb()) << "hairline, " << appearance;
            // The corner pixel must differ from the hairline in the middle of the top edge, which
            // a square frame would not give.
            EXPECT_NE(drawn.pixelColor(2, 2).rgb(), drawn.pixelColor(120, 0).rgb()) << "rounded, " << appearance;
            // Its shadow: radius 8, 2 down.
            ASSERT_NE(card->graphicsEffect(), nullptr);
            // The card measures 240 by 120. A blur of 8 adds 8 on each side, giving 256 by 136,
            // and the offset of 2 down moves the top from -8 to -6.
            EXPECT_EQ(card->graphicsEffect()->boundingRect(), QRectF(-8, -6, 256, 136));
            delete card;
        }

        // The secondary button: an outlined capsule of the subtle surface, its title 15 medium.
        QPushButton* button = import_components::secondaryButton(QStringLiteral("Import as Notes"),
                                                                 QStringLiteral("import-as-notes"), nullptr);
        EXPECT_EQ(button->font().pointSizeF(), Fonts::system(15).pointSizeF());
        EXPECT_EQ(button->font().weight(), QFont::Medium);
        // The width is that of the title plus 20 on either side.
        EXPECT_EQ(button->sizeHint().width(), QFontMetrics(button->font()).horizontalAdvance(button->text()) + 40);
        EXPECT_GE(button->sizeHint().height(), 44);
        button->resize(button->sizeHint());
        const QImage pressed = button->grab().toImage();
        EXPECT_EQ(pressed.pixelColor(button->width() / 2, 0).rgb(), Palette::border().rgb()) << appearance;
        // Half the height is where the round end of the capsule passes into its straight edge.
        // Three pixels down, that point is inside the fill and above the title.
        EXPECT_EQ(pressed.pixelColor(button->height() / 2, 3).rgb(), Palette::panelBackground().rgb()) << appearance;
        // A button without an accessible name of its own is read by its text, so either way the
        // title has to come out.
        EXPECT_EQ(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(),
                  QStringLiteral("Import as Notes"));
        delete button;
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace

namespace {

// Files dragged over a screen light it up; dropped, each file is imported once.
TEST_F(ImportSheetViewTest, DroppedFilesAreImportedOnceEach)
{
    QWidget screen;
    screen.resize(480, 320);
    // Attached to the screen from outside: the events below are sent to the screen, and the
    // modifier answers them.
    ImportFileDropModifier drops(&screen, imports);
    QFile file(files.filePath(QStringLiteral("Dropped.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dropped\n");
    file.close();
    QMimeData data;
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    // The same file twice and one remote address. The repeated file and the address that is not
    // local must both drop out, which leaves a single import.
    data.setUrls({url, url, QUrl(QStringLiteral("https://example.com/remote.md"))});
    screen.show();

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &enter);
    // Entering with at least one local file is enough to light up the screen, although not
    // everything that is carried can be imported.
    EXPECT_TRUE(drops.isTargeted());
    EXPECT_TRUE(drops.overlay()->isVisible());
    screenshotsLightAndDark(screen, QStringLiteral("import-drop-highlight"));

    // A file manager proposes a move with Shift held; the files are still only copied.
    QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::MoveAction);
    // The event is set to refused first, so finding it accepted afterwards shows that the modifier
    // accepted it.
    move.ignore();
    QCoreApplication::sendEvent(&screen, &move);
    EXPECT_TRUE(move.isAccepted());
    // With a move the source would remove its file after the drop, so the action is changed to a
    // copy while the drag is still going on.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&screen, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop is changed as well, because this is the action the source finally gets to know.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_FALSE(drops.overlay()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !imports.items().empty(); }));
    // Exactly one item, though the wait ends as soon as there is any.
    EXPECT_EQ(imports.items().size(), 1u);
    EXPECT_EQ(imports.items()[0].sourceName, QStringLiteral("Dropped.md"));
}

} // namespace

namespace {

// The review plays the backend's address of a recording only over https or the loopback
// stand-in: a file: address would hand a local file to the player.
TEST_F(ImportSheetViewTest, TheReviewPlaysOnlyAddressesStorageTransfersAdmit)
{
    FakeMediaPlayers players;
    // Set before the panes are made, so a player made by either of them is counted.
    imports.makeAudioPlayer = players.factory();
    QFile::copy(QStringLiteral(KELDRA_IMPORT_FIXTURES "/meeting.m4a"), files.filePath(QStringLiteral("Call.m4a")));
    imports.importFiles({QUrl::fromLocalFile(files.filePath(QStringLiteral("Call.m4a")))}, std::nullopt);
    const QString id = imports.items().back().id;
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind == Stage::Kind::preview; }));
    imports.startUpload(id);
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind == Stage::Kind::server; }));
    serverOffset += 5000;
    // Fetches the prepared draft without a poll, as the panes below are given a copy of it.
    runTask(imports.refresh());
    const ImportDraft ready = *imports.item(id)->draft;
    ASSERT_EQ(ready.state, ImportDraftState::ready);

    const std::string audioPath = "/api/private/mobile/imports/" + id.toStdString() + "/audio";
    devserver::Fault local;
    local.status = 200;
    // The reply is complete and well formed. Only the scheme of its address is not admitted, so
    // nothing else explains why no player appears.
    local.body = R"({"url":"file:///etc/passwd","contentType":"audio/mp4","expiresAt":"1"})";
    backend.server().failNext("GET", audioPath, local);
    {
        // Lives in a block of its own, so it is gone before the second pane asks for an address.
        ImportDraftPane pane(imports, ready, {});
        pane.forgetTypedTitle();
        pane.show();
        // Waits for the request first. A count of zero players would otherwise prove only that the
        // pane had not asked yet.
        ASSERT_TRUE(waitUntil([&] { return backend.server().requests("GET", audioPath).size() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(players.count(), 0) << "no player for a file: address";
    }

    // The scripted reply was used up by the first pane, so this one gets the backend's own address
    // and may play it.
    ImportDraftPane pane(imports, ready, {});
    pane.forgetTypedTitle();
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return players.count() == 1; }));
    // Plain http is admitted here because the host is the loopback address, checked in the next
    // line.
    EXPECT_EQ(players.last().url.scheme(), QStringLiteral("http"));
    EXPECT_EQ(players.last().url.host(), QStringLiteral("127.0.0.1"));
}

} // namespace
