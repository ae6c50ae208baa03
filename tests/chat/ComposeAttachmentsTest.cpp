/*
 * Exercises the path from a picked file or referenced note to the text block that precedes a chat
 * message, and to the chips shown for it. The fixture replaces the file picker with one that
 * returns a preset URL, so each attach runs through the real view model against a local test
 * backend whose recorded requests show what was sent. Plain tests call the clipping, size and
 * rendering functions directly, with no backend. Notices depend on the process-wide default
 * locale, so the tests that read them set it first and put the C locale back afterwards.
 */
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "core/Detached.h"
#include "platform/FileTypes.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using Attachments = MacComposeAttachmentsViewModel;
using File = Attachments::FileAttachment;
using Note = Attachments::NoteReference;

namespace {

constexpr char uploadPath[] = "/api/private/files/upload";
// One reader's character each, but several code units: the accented letter takes 2 UTF-16 units,
// the family 8 (three surrogate pairs and two joiners). Counting by QString length would therefore
// give different results from counting by character.
const QString combiningE = QStringLiteral("e\u0301");
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

// Takes a string rather than a QChar because one visible character may span several UTF-16 units,
// which QString's fill constructor cannot repeat.
QString repeated(const QString& character, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += character;
    return text;
}

// A PDF whose page shows the strings, one text object each.
QByteArray pdfShowing(const QStringList& lines)
{
    // The strings go between the parentheses unescaped, so callers pass text without parentheses
    // or backslashes. An empty list leaves an empty stream, which is how a test gets a PDF with no
    // text to extract.
    QByteArray content;
    for (const QString& line : lines)
        content += "BT /F1 12 Tf 72 712 Td (" + line.toUtf8() + ") Tj ET\n";
    // The length is taken after the content is complete, and counts its bytes rather than its
    // characters. Each text object ends in a newline, so endstream starts on its own line.
    return "%PDF-1.4\n1 0 obj << /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
        + "endstream\nendobj\n%%EOF\n";
}

// Gives each test its own folder, backend and model, and routes the static file picker to the
// member `picked`.
class ComposeAttachmentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected notices contain "8,000" and "1.2 MB", whose separators come from the
        // default locale, so the machine's own setting must not decide them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The picker is static and this lambda captures the fixture, so the one it replaces is
        // kept and put back in TearDown; left in place, it would point at a destroyed object.
        previousPicker = Attachments::setFilePicker([this](QWidget*, const QStringList& filters) {
            offeredFilters = filters;
            return picked;
        });
    }

    void TearDown() override
    {
        Attachments::setFilePicker(previousPicker);
        QLocale::setDefault(QLocale::c());
    }

    QUrl writeFile(const QString& name, const QByteArray& bytes) { return writeFileIn(folder, name, bytes); }

    // Picks the file in the panel and runs the attach to its end.
    const File& attach(const QUrl& file, std::optional<QString> notebookId = std::nullopt)
    {
        // The result refers into the model's own list, so callers finish with it, or copy what
        // they need, before the next attach can move the entries. The check inside is an EXPECT
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        picked = file;
        runTask(attachments.attachFile(backend.client(), QStringLiteral("user-7"), std::move(notebookId)));
        EXPECT_FALSE(attachments.files().empty());
        return attachments.files().back();
    }

    // Counts build up over a test until clearRequests is called, so a later check includes the
    // earlier uploads.
    std::vector<devserver::RecordedRequest> uploads() { return backend.server().requests("POST", uploadPath); }

    QTemporaryDir folder;
    // Declared before the model, so it is destroyed after it and outlives whatever the model still
    // does with its client.
    TestBackend backend;
    Attachments attachments;
    // No value means the user dismissed the panel.
    std::optional<QUrl> picked;
    QStringList offeredFilters;
    Attachments::FilePicker previousPicker;
};

TEST(ComposeAttachmentsTextTest, TextIsCutAtTheLimitInCharactersAsReadersCountThem)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto whole = [](const QString& text) { return Attachments::ClippedText{text, std::nullopt}; };
    const QString exact = repeated(QStringLiteral("a"), 8000);
    // Exactly 8,000 characters is still whole: the cut starts at 8,001, even when a byte count is
    // supplied.
    EXPECT_EQ(Attachments::clippedText(exact, 8000), whole(exact));
    // Without a byte count the notice gives the total in characters; with one, as below, it gives
    // the file size. The 1,234,567 passed there has no relation to the text's real length, which
    // shows that the argument is what gets reported.
    EXPECT_EQ(Attachments::clippedText(exact + u'b', std::nullopt),
              (Attachments::ClippedText{exact, QStringLiteral("first 8,000 characters of 8,001 characters")}));
    EXPECT_EQ(Attachments::clippedText(exact + u'b', 1'234'567),
              (Attachments::ClippedText{exact, QStringLiteral("first 8,000 characters of 1.2 MB")}));

    // A letter with its combining accent, and a family emoji, each count once and are never split.
    const QString accents = repeated(combiningE, 8000);
    // This is 16,000 UTF-16 units, so a limit on code units would have cut it in half.
    EXPECT_EQ(Attachments::clippedText(accents, std::nullopt), whole(accents));
    // Of 64,008 UTF-16 units the first 64,000 stay, which ends exactly between two families.
    const auto cut = Attachments::clippedText(repeated(family, 8001), std::nullopt);
    EXPECT_EQ(cut.text, repeated(family, 8000));
    EXPECT_EQ(cut.cutNotice, "first 8,000 characters of 8,001 characters");

    // Only the number format follows the locale; the words of the notice stay English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Attachments::clippedText(exact + u'b', 1'234'567).cutNotice, "first 8.000 characters of 1,2 MB");
    QLocale::setDefault(QLocale::c());
}

TEST(ComposeAttachmentsTextTest, ByteCountsReadAsFileSizesInDecimalUnits)
{
    // Passed in explicitly, so this table does not depend on the default locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The rows sit on the rounding edges. KB has no decimals, so 1,499 is "1 KB" and 999,499 is
    // "999 KB", while 999,999 would round to 1000 KB and moves up to "1 MB". MB keeps up to one
    // decimal and GB up to two, with trailing zeros dropped, as in "3 TB".
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},         {1, "1 byte"},         {999, "999 bytes"},         {1000, "1 KB"},
        {1499, "1 KB"},         {12'345, "12 KB"},     {999'499, "999 KB"},        {999'999, "1 MB"},
        {1'000'000, "1 MB"},    {1'234'567, "1.2 MB"}, {1'250'000'000, "1.25 GB"}, {3'000'000'000'000, "3 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTypes::byteCountText(c.bytes, english), c.text) << c.bytes;
}

TEST(ComposeAttachmentsTextTest, TheBlockRendersFilesThenNotesAndClosesWithARule)
{
    Attachments attachments;
    // The closing rule appears only when there is something to close off.
    EXPECT_EQ(attachments.composedText(), "");

    // Sets the finished states directly, with no picking or uploading: cut text, no text, empty
    // text, still processing, failed, and a data cell with and without a known shape.
    attachments.setFiles({
        {.id = "1", .filename = "long.txt", .textContent = "kept start", .cutNotice = "first 8,000 characters of 12 KB"},
        {.id = "2", .filename = "photo.png"},
        {.id = "3", .filename = "empty.txt", .textContent = ""},
        {.id = "4", .filename = "scan.pdf", .isProcessing = true},
        {.id = "5", .filename = "broken.pdf", .error = "Upload failed"},
        {.id = "6", .filename = "sales.csv", .dataCell = "sales", .dataShape = "2 columns (a, b), 3 rows"},
        {.id = "7", .filename = "raw.csv", .dataCell = "raw"},
    });
    attachments.addNote({"m1", "Standup", "meeting"});
    // Same id, different title. The id decides, and the first title stays, as the rendered block
    // shows.
    attachments.addNote({"m1", "Standup again", "meeting"});
    EXPECT_EQ(attachments.notes().size(), 1u) << "a note already attached is not added twice";
    // broken.pdf is absent because a failed file adds nothing, whereas scan.pdf, still processing,
    // is listed by name alone. A cut file says so within its heading, and a data file names its
    // cell instead of carrying its contents.
    EXPECT_EQ(attachments.composedText(),
              "[Attached file: long.txt (first 8,000 characters of 12 KB; only this start is included)]\nkept start\n\n"
              "[Attached file: photo.png]\n\n"
              "[Attached file: empty.txt]\n\n"
              "[Attached file: scan.pdf]\n\n"
              "[Attached sales.csv as #sales: 2 columns (a, b), 3 rows. The whole file is in the notebook; read it by "
              "running SQL or Python over sales.]\n\n"
              "[Attached raw.csv as #raw. The whole file is in the notebook; read it by running SQL or Python over raw.]\n\n"
              "[Referenced memory: Standup (id: m1)]\n\n---\n\n");

    // Clearing the files leaves the notes alone, so Standup is still there beside the new one.
    attachments.setFiles({});
    attachments.addNote({"m2", "Plan", "note"});
    EXPECT_EQ(attachments.composedText(),
              "[Referenced memory: Standup (id: m1)]\n\n[Referenced memory: Plan (id: m2)]\n\n---\n\n");
}

TEST_F(ComposeAttachmentsTest, ThePanelOffersTheSupportedTypesAndDismissingChangesNothing)
{
    // The positions matter as well as the count: the checks below pin the order in which the types
    // are listed.
    const auto& types = Attachments::panelTypes();
    ASSERT_EQ(types.size(), 18);
    EXPECT_EQ(types[0].mimeType, "text/plain");
    EXPECT_EQ(types[2].mimeType, "application/pdf");
    EXPECT_EQ(types[8].mimeType, "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(types[16].mimeType, "image/webp");
    // Markdown may resolve to its own type or to plain text, so both are accepted.
    EXPECT_TRUE(types[17].mimeType == "text/markdown" || types[17].mimeType == "text/plain");
    const bool anyFallback = std::ranges::any_of(types, &FileTypes::ContentType::isFallback);

    int changes = 0;
    QObject::connect(&attachments, &Attachments::filesChanged, [&] { ++changes; });
    // Acts as a dismissed panel: the picker still records the filters but returns no file.
    picked.reset();
    runTask(attachments.attachFile(backend.client(), QStringLiteral("user-7"), std::nullopt));
    EXPECT_TRUE(attachments.files().empty());
    EXPECT_EQ(changes, 0);
    ASSERT_FALSE(offeredFilters.isEmpty());
    EXPECT_TRUE(offeredFilters.first().startsWith(QStringLiteral("All supported (")));
    for (const char* pattern : {"*.txt", "*.json", "*.pdf", "*.csv", "*.docx", "*.xls", "*.rtf", "*.webp", "*.md"})
        EXPECT_TRUE(offeredFilters.first().contains(QLatin1String(pattern))) << pattern;
    // The catch-all filter is offered just when some type is a fallback, so the expectation
    // follows this machine's types rather than a fixed answer.
    EXPECT_EQ(offeredFilters.last() == "All files (*)", anyFallback);
    EXPECT_TRUE(backend.server().requests().empty());
}

TEST_F(ComposeAttachmentsTest, LocalFilesAreReadAsTextOrRefusedByTheirGroup)
{
    // Not valid UTF-8: 0xE9 opens a multi-byte sequence that the space breaks off, and 0xFF never
    // occurs in UTF-8. The same bytes serve three rows with different outcomes: a read failure for
    // .txt, an unsupported type for .bin, and neither text nor error for .png.
    const QByteArray notUtf8("caf\xe9 \xff\xfe", 7);
    // An absent text differs from an empty one: empty.txt has been read and has no characters,
    // while photo.png has no text at all. A null mimeType skips that check for the row.
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
        std::optional<QString> error;
        const char* mimeType;
    } cases[] = {
        {"notes.txt", "Buy milk\n", QStringLiteral("Buy milk\n"), std::nullopt, "text/plain"},
        {"README.MD", "# Title", QStringLiteral("# Title"), std::nullopt, "text/markdown"},
        {"empty.txt", "", QString(), std::nullopt, "text/plain"},
        {"latin1.txt", notUtf8, std::nullopt, QStringLiteral("Failed to read file"), "text/plain"},
        {"script.py", "print('hi')", QStringLiteral("print('hi')"), std::nullopt, nullptr},
        {"blob.bin", notUtf8, std::nullopt, QStringLiteral("Unsupported file type"), "application/octet-stream"},
        {"photo.png", notUtf8, std::nullopt, std::nullopt, "image/png"},
        {"rows.json", R"([{"a":1}])", QStringLiteral(R"([{"a":1}])"), std::nullopt, "application/json"},
        {"data.csv", "a,b\n1,2\n", QStringLiteral("a,b\n1,2\n"), std::nullopt, "text/csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const File& file = attach(writeFile(QString::fromUtf8(c.name), c.bytes));
        EXPECT_EQ(file.filename, c.name);
        EXPECT_EQ(file.textContent, c.text);
        EXPECT_EQ(file.error, c.error);
        EXPECT_FALSE(file.cutNotice);
        EXPECT_FALSE(file.isProcessing);
        if (c.mimeType) {
            EXPECT_EQ(file.mimeType, c.mimeType);
        }
    }
    EXPECT_TRUE(backend.server().requests().empty()) << "nothing of these goes to the backend";

    // The same file twice is two attachments.
    const QUrl twice = writeFile(QStringLiteral("twice.txt"), "x");
    // Copied out as a QString, since the next attach adds to the list the reference points into.
    const QString first = attach(twice).id;
    EXPECT_NE(attach(twice).id, first);

    // A long file keeps its start and says how big the whole was on disk.
    const File& cut = attach(writeFile(QStringLiteral("long.txt"), QByteArray(10'000, 'a')));
    EXPECT_EQ(cut.textContent, QString(8000, u'a'));
    EXPECT_EQ(cut.cutNotice, "first 8,000 characters of 10 KB");
    EXPECT_TRUE(attachments.composedText().contains(
        QStringLiteral("[Attached file: long.txt (first 8,000 characters of 10 KB; only this start is included)]\naaa")));
}

TEST_F(ComposeAttachmentsTest, DocumentsAreSentForTheirText)
{
    const File& pdf = attach(writeFile(QStringLiteral("Q3 report.pdf"), pdfShowing({"Revenue rose", "Costs fell"})));
    EXPECT_FALSE(pdf.isProcessing);
    EXPECT_FALSE(pdf.error);
    EXPECT_EQ(pdf.mimeType, "application/pdf");
    // The two text objects come back as two lines.
    EXPECT_EQ(pdf.textContent, "Revenue rose\nCosts fell");
    EXPECT_FALSE(pdf.progress);

    const auto sent = uploads();
    // An ASSERT, because the checks below index the first request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].header("Authorization"));
    // The stand-in answers only a form with the user, the purpose and the indexing choice.
    EXPECT_EQ(sent[0].header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u);

    // Extracted text is cut by characters: there is no file size for it.
    const File& longPdf = attach(writeFile(QStringLiteral("long.pdf"), pdfShowing({QString(10'000, u'x')})));
    EXPECT_EQ(longPdf.textContent, QString(8000, u'x'));
    EXPECT_EQ(longPdf.cutNotice, "first 8,000 characters of 10,000 characters");

    // Without a notebook a workbook goes for extraction too.
    const File& workbook = attach(writeFile(QStringLiteral("budget.xlsx"), "PK\x03\x04\xff\xfe"));
    EXPECT_EQ(workbook.error, "No text could be extracted from this file") << "the backend's own sentence";
    // The two PDFs and the workbook, counted from the start of the test.
    EXPECT_EQ(uploads().size(), 3u);
}

TEST_F(ComposeAttachmentsTest, ExtractionFailuresEndInTheAttachmentsError)
{
    // The upload itself succeeds here; it is the lack of any text in the answer that becomes the
    // error.
    EXPECT_EQ(attach(writeFile(QStringLiteral("scan.pdf"), pdfShowing({}))).error, "No content extracted");

    Fault serverError;
    serverError.status = 500;
    serverError.body = R"({"error":"boom"})";
    // The fault has to be in place before the attach, which runs to its end within the call.
    backend.server().failNext("POST", uploadPath, serverError);
    EXPECT_EQ(attach(writeFile(QStringLiteral("letter.doc"), "text")).error, "Upload failed");

    Fault notJson;
    // A success status is not enough: a body that is not JSON ends in the same error as the 500
    // above.
    notJson.status = 200;
    notJson.body = "<html>";
    notJson.contentType = "text/html";
    backend.server().failNext("POST", uploadPath, notJson);
    EXPECT_EQ(attach(writeFile(QStringLiteral("memo.rtf"), "text")).error, "Upload failed");

    // A file that vanished before it could be read is never sent.
    backend.server().clearRequests();
    picked = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.docx")));
    runTask(attachments.attachFile(backend.client(), QStringLiteral("user-7"), std::nullopt));
    EXPECT_EQ(attachments.files().back().error, "Upload failed");
    EXPECT_FALSE(attachments.files().back().isProcessing);
    EXPECT_TRUE(uploads().empty());
    // Four attachments are in the list by now and all have failed, so there is not even a closing
    // rule.
    EXPECT_EQ(attachments.composedText(), "") << "failed files add nothing";
}

TEST_F(ComposeAttachmentsTest, AFileRemovedWhileItUploadsStaysRemoved)
{
    Fault slow;
    // Holds the answer back long enough for the queued removal to run while the upload is still
    // open.
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("POST", uploadPath, slow);
    // Queued, so the removal runs from the event loop and not inside the model's own signal. The
    // isProcessing test limits it to a file whose upload has not finished.
    QObject::connect(&attachments, &Attachments::filesChanged, &attachments, [this] {
        if (!attachments.files().empty() && attachments.files().front().isProcessing)
            attachments.removeFile(attachments.files().front().id);
    }, Qt::QueuedConnection);
    picked = writeFile(QStringLiteral("slow.pdf"), pdfShowing({"late"}));
    runTask(attachments.attachFile(backend.client(), QStringLiteral("user-7"), std::nullopt));
    EXPECT_TRUE(attachments.files().empty());
    // The request did go out; its late answer must not bring the entry back.
    EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(ComposeAttachmentsTest, InANotebookDataFilesBecomeCellsAndWorkbooksAreRefused)
{
    const QString notebook = QStringLiteral("nb-1");
    std::vector<File> seen;
    // Stores a copy at every change, so the states passed through on the way can be checked after
    // the attach has ended.
    QObject::connect(&attachments, &Attachments::filesChanged, [&] { seen.push_back(attachments.files().back()); });
    const File& data = attach(writeFile(QStringLiteral("sales 2024.csv"), "region,units\nnorth,12\nsouth,7\n"), notebook);
    // The cell name drops the extension and turns the space into an underscore, which lets SQL or
    // Python use it as a plain name.
    EXPECT_EQ(data.dataCell, "sales_2024");
    // The header line supplies the column names and is not counted: three lines give 2 rows.
    EXPECT_EQ(data.dataShape, "2 columns (region, units), 2 rows");
    EXPECT_FALSE(data.isProcessing);
    EXPECT_FALSE(data.progress);
    // The message points at the cell, so the file's contents are not carried as text.
    EXPECT_FALSE(data.textContent);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().isProcessing);
    EXPECT_EQ(seen.front().progress, 0.0);
    // Progress 1.0 while still processing is the moment when the bytes are sent but the attach has
    // not finished.
    EXPECT_TRUE(std::ranges::any_of(seen, [](const File& f) { return f.isProcessing && f.progress == 1.0; }))
        << "upload progress reaches the chip";
    EXPECT_EQ(attachments.composedText(),
              "[Attached sales 2024.csv as #sales_2024: 2 columns (region, units), 2 rows. The whole file is in the "
              "notebook; read it by running SQL or Python over sales_2024.]\n\n---\n\n");

    // JSON is data here; workbooks are refused without a request.
    EXPECT_TRUE(attach(writeFile(QStringLiteral("rows.json"), "a\n1\n"), notebook).dataCell);
    // The data attaches above did send requests; clearing them lets the check below cover the four
    // workbooks only.
    backend.server().clearRequests();
    for (const char* name : {"budget.xlsx", "old.xls", "sheet.ods", "plan.numbers"})
        EXPECT_EQ(attach(writeFile(QString::fromLatin1(name), "PK"), notebook).error, Attachments::workbookRefusal);
    EXPECT_TRUE(backend.server().requests().empty());

    // A failed attach keeps the data attach's sentence.
    EXPECT_EQ(attach(writeFile(QStringLiteral("empty.tsv"), ""), notebook).error, "The file is empty");
}

TEST_F(ComposeAttachmentsTest, AModelReleasedDuringADataAttachTakesNoResult)
{
    // On the heap because the test deletes it mid-attach; the QPointer turns null when that
    // happens.
    auto* model = new Attachments;
    QPointer<Attachments> weak(model);
    picked = writeFile(QStringLiteral("data.csv"), "a,b\n1,2\n");
    // The first change schedules the deletion, which then runs from the event loop rather than
    // inside the signal. Further changes may call it again, but the object is still deleted once.
    QObject::connect(model, &Attachments::filesChanged, model, [model] { model->deleteLater(); });
    detach(model, [model, this](Bound bound) -> QCoro::Task<void> {
        auto attaching = model->attachFile(backend.client(), QStringLiteral("user-7"), QStringLiteral("nb-1"));
        // Nothing after this await touches the model, which may be gone by then.
        co_await bound(std::move(attaching));
    }, QStringLiteral("test.attach"));
    ASSERT_TRUE(waitUntil([&] { return weak.isNull(); }));
    // Whatever was in flight ends without a model to write to.
    QCoreApplication::processEvents();
    // The deletion may land before or after the request leaves, so none and one are both accepted;
    // a second would mean the attach was repeated.
    EXPECT_TRUE(backend.server().requests("POST", "/api/private/mobile/notebooks/nb-1/files").size() <= 1u);
}

TEST(ComposeAttachmentsChipsTest, ChipsShowProgressErrorsAndCutsAndRemoveTheirEntry)
{
    Attachments attachments;
    ChatVoiceInputViewModel voice;
    QString text;
    bool focused = false;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Filled anew on each pass, because the clicks at the end of the previous one removed a
        // file and the note.
        attachments.setFiles({
            {.id = "text", .filename = "minutes.txt", .textContent = "…", .cutNotice = "first 8,000 characters of 24 KB"},
            {.id = "data", .filename = "sales.csv", .isProcessing = true, .progress = 0.6},
            {.id = "scan", .filename = "scan.pdf", .isProcessing = true},
            {.id = "bad", .filename = "scan2.pdf", .error = "No content extracted"},
        });
        attachments.setNotes({{"m1", "Weekly sync", "meeting"}});
        MacInteractiveIslandView island(Binding<QString>::to(text), Binding<bool>::to(focused), false, ChatModel{},
                                        attachments, voice, {});
        island.resize(900, island.sizeHint().height());
        // Showing the view and running the event loop settles the layout before positions and
        // pixels are read.
        island.show();
        QCoreApplication::processEvents();

        // Gives an empty string when the chip or its label is missing, so the comparison fails
        // with a readable message instead of dereferencing null.
        const auto chipLabel = [&](const QString& chip) {
            const QWidget* found = island.findChild<QWidget*>(chip);
            const auto* label = found ? found->findChild<QLabel*>(QStringLiteral("chip-label")) : nullptr;
            return label ? label->toolTip() : QString();
        };
        EXPECT_EQ(chipLabel("file-chip-text"), "minutes.txt (first 8,000 characters of 24 KB)");
        // A progress of 0.6 reads as 60%; the scan chip, processing without a progress value,
        // shows its name alone.
        EXPECT_EQ(chipLabel("file-chip-data"), "sales.csv 60%");
        EXPECT_EQ(chipLabel("file-chip-scan"), "scan.pdf");
        EXPECT_EQ(chipLabel("file-chip-bad"), "scan2.pdf: No content extracted");
        EXPECT_EQ(chipLabel("note-chip-m1"), "Weekly sync");

        const QImage image = test::takeScreenshot(island, dark ? "compose-attachments-dark" : "compose-attachments-light");
        // The data chip's progress is in its label only: no accent bar along its bottom edge.
        const QWidget* data = island.findChild<QWidget*>(QStringLiteral("file-chip-data"));
        ASSERT_NE(data, nullptr);
        // The screenshot covers the whole island, so the chip's corner is converted to the
        // island's coordinates.
        const QPoint origin = data->mapTo(&island, QPoint());
        const int barY = origin.y() + data->height() - 2;
        // Samples 30% along the chip, two pixels up from its bottom. A bar filled to 60% would
        // cover that point: on a chip 200 wide, it would reach 120 and the sample is at 60.
        EXPECT_NE(test::hex(image.pixelColor(origin.x() + data->width() * 3 / 10, barY)), test::hex(Palette::accent()));

        // Each chip's button removes its own entry.
        auto* remove = island.findChild<QWidget*>(QStringLiteral("file-chip-bad"))
                           ->findChild<QAbstractButton*>(QStringLiteral("chip-remove"));
        ASSERT_NE(remove, nullptr);
        remove->click();
        // Lets the removal and any rebuilding of the chips finish before the next chip is looked
        // up by name.
        QCoreApplication::processEvents();
        EXPECT_EQ(attachments.files().size(), 3u);
        EXPECT_FALSE(std::ranges::any_of(attachments.files(), [](const File& f) { return f.id == "bad"; }));
        island.findChild<QWidget*>(QStringLiteral("note-chip-m1"))
            ->findChild<QAbstractButton*>(QStringLiteral("chip-remove"))
            ->click();
        EXPECT_TRUE(attachments.notes().empty());
    }
    // The appearance object is shared by the whole process, so the override is lifted for the
    // tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
