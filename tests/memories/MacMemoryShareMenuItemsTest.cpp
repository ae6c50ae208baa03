/*
 * Runs the share entries of a memory against a real database and checks what each one leaves
 * behind. SetUp writes three records, items() joins one of them to a recording pasteboard and a
 * beep counter, and choose() triggers an entry by its object name. The entries do their work after
 * the trigger returns, so the tests wait for a copy, a beep, an opened link or a dialog before
 * they look at results. The later tests also build the dialog straight from loaded content, to
 * check its layout, its appearance and the file names it suggests.
 */
#include "memories/views/MacMemoryShareMenuItems.h"

#include "memories/views/MacMemoryShareDialog.h"
#include "support/WindowHoldsContent.h"
#include "platform/Pasteboard.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"
#include "support/OpenedLinks.h"
#include "support/RecordingPasteboard.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// Keeps every copy, in order.
using test::RecordingPasteboard;

// The Markdown expected for m-full: the title is the top heading, the minutes follow as sections
// and the action items are numbered. It ends without a line break, and the tests compare it
// exactly.
const char* const shareFullSummary = "# Kickoff\n\n## Summary\nWe met.\n\n## Action Items\n1. Send notes";

class MacMemoryShareMenuItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name of the running test is part of the database name, so tests don't share rows,
        // and removing the database first drops what an earlier run left.
        const QString name = QStringLiteral("memory-share.test/")
                             + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        try {
            AppDatabase::removeDatabase(name);
        } catch (const std::exception&) {
            // Not made yet.
        }
        database = std::make_shared<AppDatabase>(name);
        // The three records differ in what they hold: m-full has minutes and a transcript, m-bare
        // has neither, and m-silent has a transcript whose one line is empty. The angle brackets
        // in "Hello <team>" show which copies escape markup.
        write("m-full", "Kickoff", R"({"minutes": {"summary": "We met.", "actionItems": ["Send notes"]}})",
              R"([{"speaker": "mic", "startSeconds": 0, "endSeconds": 1.5, "text": "Hello <team>"}])");
        write("m-bare", "Bare", std::nullopt, std::nullopt);
        write("m-silent", "Silent", std::nullopt, R"([{"text": ""}])");
    }

    // A nullopt leaves that column of the record unset, which is how the tests get a memory
    // without minutes or without a transcript.
    void write(const char* id, const char* title, std::optional<const char*> meeting, std::optional<const char*> output)
    {
        TranscriptRecord record;
        record.id = QString::fromLatin1(id);
        record.name = QString::fromUtf8(title);
        if (meeting)
            record.meeting = QString::fromUtf8(*meeting);
        if (output)
            record.output = QString::fromUtf8(*output);
        record.createdAt = record.updatedAt = QStringLiteral("2026-01-01 09:00:00");
        database->dbQueue()->write([&](SQLite::Database& db) { record.insert(db); });
    }

    // The result points at this fixture's pasteboard and its beep callback captures this, so it
    // must not outlive the fixture. A null database is allowed and is used to test a memory whose
    // texts can't be read.
    MacMemoryShareMenuItems items(const char* id, std::shared_ptr<AppDatabase> from)
    {
        return {QString::fromLatin1(id), std::move(from), {&pasteboard, [this] { ++beeps; }}};
    }

    // Chooses the entry from the menu, as a click does; it acts once the texts are read.
    static void choose(const MacMemoryShareMenuItems& share, const char* entry, QWidget* owner = nullptr)
    {
        // The menu is destroyed when this function returns, and callers such as copy's pass a
        // temporary share object, so the work an entry starts has to go on without either of them.
        QMenu menu;
        share.addTo(menu, owner);
        const auto actions = menu.findChildren<QAction*>(QString::fromLatin1(entry));
        // ASSERT leaves only this helper, not the test that called it; after a missing entry the
        // caller goes on and its own wait fails too.
        ASSERT_EQ(actions.size(), 1) << entry;
        actions.front()->trigger();
    }

    // Chooses a copy entry and waits for the copy.
    void copy(const MacMemoryShareMenuItems& share, const char* entry)
    {
        // The recorder keeps earlier copies, so the wait is for one more than there were before,
        // not for any copy at all.
        const std::size_t before = pasteboard.copies.size();
        choose(share, entry);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.copies.size() > before; })) << entry;
    }

    std::shared_ptr<AppDatabase> database;
    RecordingPasteboard pasteboard;
    // Raised by the alert callback that items() hands over; it counts over the whole test.
    int beeps = 0;
};

TEST_F(MacMemoryShareMenuItemsTest, TheMenuListsItsEntriesInOrder)
{
    QMenu menu;
    items("m-full", database).addTo(menu, nullptr);
    QStringList titles;
    // A separator has no text to compare, so it stands in the list as "-" and its place is checked
    // with the others.
    for (QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Email", "Copy as rich text", "Copy as markdown", "Copy as plain text", "Copy transcript",
                                   "-", QStringLiteral("Other\u2026")}));
}

struct ShareCopyCase {
    const char* memory;
    // The object name of the action, not the text the menu shows.
    const char* entry;
    QString plainText;
};

TEST_F(MacMemoryShareMenuItemsTest, EachCopyPutsItsFormOnTheClipboard)
{
    // The times come from startSeconds 0 and endSeconds 1.5, the speaker "mic" is written as You,
    // and the angle brackets are escaped in the cue text.
    const QString vtt = QStringLiteral("WEBVTT\n\n1\n00:00:00.000 --> 00:00:01.500\n[You] Hello &lt;team&gt;\n");
    // Missing texts still make a copy. Without a transcript, m-bare gives its heading as plain
    // text and an empty transcript; m-silent drops its empty line and keeps only the WEBVTT
    // header. None of these cases sounds the alert, so the beep count ends at 0.
    const ShareCopyCase cases[] = {
        {"m-full", "memory-share-markdown", QString::fromUtf8(shareFullSummary)},
        {"m-full", "memory-share-plain-text", QStringLiteral("You: Hello <team>")},
        {"m-bare", "memory-share-plain-text", QStringLiteral("# Bare")},
        {"m-full", "memory-share-transcript", vtt},
        {"m-bare", "memory-share-transcript", QString()},
        {"m-silent", "memory-share-transcript", QStringLiteral("WEBVTT\n")},
    };
    for (const ShareCopyCase& each : cases) {
        copy(items(each.memory, database), each.entry);
        // The nullopt requires that these copies carry no HTML at all. As copy() waited for a new
        // entry, back() belongs to this case.
        EXPECT_EQ(pasteboard.copies.back(), (PasteboardContents{each.plainText, std::nullopt}))
            << each.memory << " " << each.entry;
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(MacMemoryShareMenuItemsTest, RichCopyIsRenderedHtmlBesideTheMarkdownSource)
{
    // The summary mixes Markdown emphasis with raw HTML, so the checks can tell markup that is
    // rendered from markup that is only shown.
    write("m-markup", "Script", R"({"minutes": {"summary": "**bold** <script>alert(1)</script>"}})", std::nullopt);
    copy(items("m-markup", database), "memory-share-rich-text");
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    const PasteboardContents& copy = pasteboard.copies.front();
    EXPECT_EQ(copy.plainText, "# Script\n\n## Summary\n**bold** <script>alert(1)</script>");
    ASSERT_TRUE(copy.html);
    // The renderer's HTML: the heading and the emphasis are rendered, the summary's own markup is text.
    EXPECT_FALSE(copy.html->contains("<script>"));
    EXPECT_TRUE(copy.html->contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // Emphasis is recognised by its style in the HTML, and the next check makes sure the asterisks
    // are gone.
    EXPECT_TRUE(copy.html->contains("font-weight"));
    EXPECT_FALSE(copy.html->contains("**bold**"));
}

TEST_F(MacMemoryShareMenuItemsTest, TheDesktopClipboardGetsBothFlavours)
{
    // A known text is put on the clipboard first, so the wait below ends when the copy replaces
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    MacMemoryShareMenuItems share = items("m-full", database);
    // Swaps the recorder for the general pasteboard, so this copy goes all the way to the
    // application's clipboard.
    share.services.pasteboard = &Pasteboard::general();
    share.choose(MacMemoryShareMenuItems::Entry::copyRichText, nullptr);
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() != QLatin1String("before"); }));
    // The clipboard owns this object and may replace it once events run again, so it is read here
    // without another wait.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), QString::fromUtf8(shareFullSummary));
    ASSERT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains("Send notes"));
}

TEST_F(MacMemoryShareMenuItemsTest, WithoutTextsEveryEntryOnlySoundsTheAlert)
{
    const char* const entries[] = {"memory-share-email", "memory-share-rich-text", "memory-share-markdown",
                                   "memory-share-plain-text", "memory-share-transcript", "memory-share-other"};
    QWidget window;
    // The window is passed as owner because the dialog would appear among its children; finding
    // none there shows that no dialog was opened.
    window.show();
    int expected = 0;
    for (const char* entry : entries) {
        choose(items("m-full", nullptr), entry, &window);
        choose(items("m-missing", database), entry, &window);
        // Each entry is chosen twice, once without a database and once with an id the database
        // doesn't hold, and each choice beeps once. The count runs on: 2 after the first entry, 12
        // after the sixth.
        expected += 2;
        EXPECT_TRUE(waitUntil([&] { return beeps == expected; })) << entry;
    }
    EXPECT_TRUE(pasteboard.copies.empty());
    EXPECT_EQ(window.findChild<MacMemoryShareDialog*>(), nullptr);
}

TEST_F(MacMemoryShareMenuItemsTest, EmailOpensAMailLinkWithTheTitleAndSummary)
{
    // The title is full of characters that have a meaning inside a link. The \n in the raw string
    // is a JSON escape, so it becomes a line break when the minutes are parsed and %0D%0A in the
    // link.
    write("m-mail", "Q&A: 100% <done>? #1+2", R"({"minutes": {"summary": "a=b & c\nrésumé"}})", std::nullopt);
    test::OpenedLinks opened;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &opened, "open");
    choose(items("m-mail", database), "memory-share-email");
    ASSERT_TRUE(waitUntil([&] { return !opened.urls.empty(); }));
    // The handler is set for the whole process and names a local object, so it is removed as soon
    // as the link has arrived.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    const QUrl& link = opened.urls.front();
    // Every reserved character is escaped, line breaks are CRLF and text is UTF-8.
    EXPECT_EQ(link.toEncoded(),
              "mailto:?subject=Q%26A%3A%20100%25%20%3Cdone%3E%3F%20%231%2B2"
              "&body=%23%20Q%26A%3A%20100%25%20%3Cdone%3E%3F%20%231%2B2%0D%0A%0D%0A%23%23%20Summary%0D%0A"
              "a%3Db%20%26%20c%0D%0Ar%C3%A9sum%C3%A9");
    // Reading the fields back proves the escaping loses nothing: 1%2B2 becomes 1+2 again, and only
    // the line breaks differ from the source, as \r\n.
    const QUrlQuery fields(link);
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), "Q&A: 100% <done>? #1+2");
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("# Q&A: 100% <done>? #1+2\r\n\r\n## Summary\r\na=b & c\r\nrésumé"));
    EXPECT_TRUE(pasteboard.copies.empty());
}

TEST_F(MacMemoryShareMenuItemsTest, OtherOpensADialogToCopySaveOrOpen)
{
    QWidget window;
    window.show();
    choose(items("m-full", database), "memory-share-other", &window);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<MacMemoryShareDialog*>() != nullptr; }));
    MacMemoryShareDialog* dialog = window.findChild<MacMemoryShareDialog*>();
    EXPECT_EQ(dialog->findChild<QLabel*>("memory-share-title")->text(), "Kickoff");
    // Only the end of the link is compared, so the test doesn't depend on the host before it.
    EXPECT_TRUE(dialog->findChild<QLabel*>("memory-share-link")->text().endsWith("/app/docs/m-full"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kickoff.md"));
    ASSERT_TRUE(dialog->saveMarkdown(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QString::fromUtf8(shareFullSummary));
    // The folder "missing" doesn't exist, so the file can't be opened for writing; the dialog
    // returns false and tells the user in its status line.
    EXPECT_FALSE(dialog->saveMarkdown(folder.filePath(QStringLiteral("missing/Kickoff.md"))));
    EXPECT_EQ(dialog->findChild<QLabel*>("memory-share-status")->text(), "Couldn't save the file.");

    dialog->findChild<QPushButton*>("memory-share-copy")->click();
    // Exactly one copy also shows that neither save touched the pasteboard.
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    EXPECT_EQ(pasteboard.copies.front().plainText, QString::fromUtf8(shareFullSummary));
    EXPECT_TRUE(pasteboard.copies.front().html);
}

TEST_F(MacMemoryShareMenuItemsTest, DialogScreenshots)
{
    QWidget window;
    window.resize(520, 360);
    window.show();
    const std::optional<MacMemoryShareHelper::Content> content =
        test::runTask(MacMemoryShareHelper::content(QStringLiteral("m-full"), database));
    ASSERT_TRUE(content);
    MacMemoryShareDialog dialog(*content, pasteboard, &window);
    dialog.show();
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(dialog, dark ? "memory-share-dialog-dark" : "memory-share-dialog-light")));
    }
    // The override is shared by the whole process, so it is taken back for the tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

// The window follows its lines: a failed save adds its error under a title that wraps, and every
// line of the title still shows.
TEST_F(MacMemoryShareMenuItemsTest, TheDialogHoldsAWrappedTitleAndTheSaveError)
{
    write("m-long", "Quarterly planning with the design, research and platform teams about the spring launch",
          std::nullopt, std::nullopt);
    QWidget window;
    window.show();
    const std::optional<MacMemoryShareHelper::Content> content =
        test::runTask(MacMemoryShareHelper::content(QStringLiteral("m-long"), database));
    ASSERT_TRUE(content);
    MacMemoryShareDialog dialog(*content, pasteboard, &window);
    dialog.show();
    const auto* title = dialog.findChild<QLabel*>(QStringLiteral("memory-share-title"));
    // A label taller than one line spacing has wrapped. Without that the checks below would pass
    // without testing a title of several lines.
    ASSERT_TRUE(waitUntil([&] { return title->height() > title->fontMetrics().lineSpacing(); })) << "the title wraps";
    EXPECT_EQ(test::squeezedInWindow(dialog).toStdString(), "") << "as it opens";

    QTemporaryDir folder;
    EXPECT_FALSE(dialog.saveMarkdown(folder.filePath(QStringLiteral("gone/Quarterly planning.md"))));
    const auto* error = dialog.findChild<QLabel*>(QStringLiteral("memory-share-status"));
    EXPECT_EQ(error->text(), QStringLiteral("Couldn't save the file."));
    // Showing the error asks for a new layout through a posted event. Delivering those events now
    // lets the window start to grow before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(waitUntil([&] { return test::squeezedInWindow(dialog).isEmpty(); }))
        << test::squeezedInWindow(dialog).toStdString() << " in " << dialog.width() << "x" << dialog.height();
}

TEST_F(MacMemoryShareMenuItemsTest, SuggestedFileNames)
{
    // Outer spaces are trimmed and slashes, backslashes and line breaks become dashes, so " a/b\c
    // " gives a-b-c.md. An empty title becomes Memory, and a title that starts with a dot gets
    // Memory before it, which keeps the file from being hidden.
    const std::pair<const char*, const char*> cases[] = {
        {"Kickoff", "Kickoff.md"}, {" a/b\\c ", "a-b-c.md"}, {"", "Memory.md"}, {".hidden", "Memory.hidden.md"},
        {"line\nbreak", "line-break.md"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(MacMemoryShareDialog::suggestedFileName(QString::fromUtf8(title)), QString::fromUtf8(name)) << title;
}

} // namespace
} // namespace keldra
