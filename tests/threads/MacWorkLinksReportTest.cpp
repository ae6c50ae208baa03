/*
 * Checks MacWorkLinks::readReport and clip on real input: the fixture writes a small project into
 * a temporary folder, points a WorkProject at it and reads one path inside. A successful read is
 * compared field by field as a WorkReport; an unsuccessful one is compared by the user message of
 * the WorkLinkError it throws. The clip test needs no files, so it stands outside the fixture.
 */
#include "services/MacWorkLinks.h"
#include "services/WorkLinkError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's files, and
// QTemporaryDir removes the folder when the fixture goes.
class MacWorkLinksReportTest : public ::testing::Test {
protected:
    // Replaces a file that is already there. Without the Text flag the bytes land unchanged, which
    // the CRLF and invalid UTF-8 cases rely on. A failed ASSERT leaves only this helper, not the
    // calling test.
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = root.path() + u'/' + relative;
        // QFile::open creates no folders, so the parents must exist first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString path(const QString& relative) const { return root.path() + u'/' + relative; }

    WorkReport read(const QString& relative) const { return MacWorkLinks::readReport(path(relative), project); }

    // An empty result means the read succeeded, so an expected error that never comes shows up as
    // a text mismatch. Exceptions of other types pass through and fail the test.
    QString failure(const QString& relative) const
    {
        try {
            read(relative);
        } catch (const WorkLinkError& error) {
            return error.userMessage();
        }
        return {};
    }

    // Must stay declared before project, whose initializer calls root.path().
    QTemporaryDir root;
    WorkProject project{root.path(), QStringLiteral("host/org/app"), true};
};

TEST_F(MacWorkLinksReportTest, AChangeReadsTheSameFromInsideItAndOnceArchived)
{
    write("openspec/changes/add-search/proposal.md",
          "# Add search\n\n## Why\nSearch is slow.\n\n## What Changes\n- An index\n## Impact\nNone\n");
    // Two lines are no checkbox here: the one marked [-] and the one with a + bullet. A capital X
    // and a missing space after the bracket are accepted.
    write("openspec/changes/add-search/tasks.md",
          "- [x] 1.2 Write tests\n- [ ] Query\n- [-] Skipped\n+ [x] Not a box\n  * [X]Ship\n- [x] 1.2\n- [x]   \n");
    write("openspec/changes/add-search/specs/search/spec.md", "## Requirements\n");

    // The path is a folder inside the change, yet the report is that of the whole change.
    const WorkReport change = read("openspec/changes/add-search/specs");
    EXPECT_EQ(change.key, QStringLiteral("openspec:host/org/app:add-search"));
    EXPECT_EQ(change.title, QStringLiteral("add-search"));
    EXPECT_EQ(change.synopsis, QStringLiteral("Search is slow."));
    EXPECT_EQ(change.changes, QStringLiteral("- An index"));
    // Done are "Write tests", "Ship", the bare "1.2" and the blank box, which makes 4; the open
    // "Query" makes the total 5.
    EXPECT_EQ(change.progress, (WorkProgress{4, 5}));
    // A leading task number is dropped, but kept when it is all the text there is. The blank box
    // counts in the progress and has no entry here.
    EXPECT_EQ(change.done, (std::vector<QString>{QStringLiteral("Write tests"), QStringLiteral("Ship"),
                                                 QStringLiteral("1.2")}));
    EXPECT_FALSE(change.shipped);
    EXPECT_EQ(change.revision.size(), 24);
    // The project folder with one active change reads that change.
    EXPECT_EQ(read(QString()), change);

    // QDir::rename does not create the target's parent folder.
    QDir().mkpath(path("openspec/changes/archive"));
    ASSERT_TRUE(QDir().rename(path("openspec/changes/add-search"), path("openspec/changes/archive/2024-05-01-add-search")));
    const WorkReport archived = read("openspec/changes/archive/2024-05-01-add-search");
    // The date prefix of the archived folder is not part of the key, so a link made before
    // archiving still matches.
    EXPECT_EQ(archived.key, change.key);
    EXPECT_TRUE(archived.shipped);
    // The move changes no file's text, so the revision can't depend on that text alone.
    EXPECT_NE(archived.revision, change.revision);
}

TEST_F(MacWorkLinksReportTest, ItemsThatAreNoWorkSayWhy)
{
    for (const char* name : {"a", "b", "c"})
        write(QStringLiteral("three/openspec/changes/%1/tasks.md").arg(QLatin1String(name)), "- [ ] x\n");
    // Any one of tasks.md or a non-empty proposal.md makes a change, so a to d count as 4, and
    // .hidden is left out. The message names the first three and ends in an ellipsis.
    write("four/openspec/changes/a/tasks.md", "- [ ] x\n");
    write("four/openspec/changes/b/proposal.md", "## Why\nb\n");
    write("four/openspec/changes/c/tasks.md", "- [ ] x\n");
    write("four/openspec/changes/d/tasks.md", "- [ ] x\n");
    write("four/openspec/changes/.hidden/tasks.md", "- [ ] x\n");
    // An empty proposal does not make its folder a change.
    write("empty/openspec/changes/blank/proposal.md", "");
    write("plain/readme.md", "hello");
    write("notes.txt", "hello");
    // A lone 0xE9 byte is not valid UTF-8, so the file exists but can't be read as text.
    write("latin1.md", "caf\xe9");

    const struct {
        const char* item;
        const char* text;
    } cases[] = {
        {"three", "This project has 3 OpenSpec changes (a, b, c). Drop the change's own folder."},
        {"four/openspec", "This project has 4 OpenSpec changes (a, b, c…). Drop the change's own folder."},
        {"empty/openspec/changes/blank",
         "blank has no OpenSpec change or checklist. Drop a change folder (openspec/changes/<name>) or a Markdown file."},
        {"plain",
         "plain has no OpenSpec change or checklist. Drop a change folder (openspec/changes/<name>) or a Markdown file."},
        {"notes.txt", "Only a Markdown checklist or an OpenSpec change can be linked."},
        {"latin1.md", "Keldra couldn't read latin1.md."},
        {"missing", "Keldra couldn't read missing."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.item);
        EXPECT_EQ(failure(QString::fromUtf8(item.item)), QString::fromUtf8(item.text));
    }
}

TEST_F(MacWorkLinksReportTest, AChecklistTakesItsHeadingParagraphAndPlace)
{
    // The two lines of the paragraph are joined by one space and the CRLF endings vanish. With
    // both boxes ticked the checklist counts as shipped.
    write("docs/plan.md", "# Launch plan\r\n\r\nShip it\r\nsoon.\r\n- [x] Done\r\n- [x] Also\r\n");
    write("docs/untitled.md", "- [ ] Open\n");

    const WorkReport plan = read("docs/plan.md");
    EXPECT_EQ(plan.source, QStringLiteral("checklist"));
    EXPECT_EQ(plan.key, QStringLiteral("checklist:host/org/app:docs/plan.md"));
    EXPECT_EQ(plan.title, QStringLiteral("Launch plan"));
    EXPECT_EQ(plan.synopsis, QStringLiteral("Ship it soon."));
    EXPECT_TRUE(plan.shipped);
    EXPECT_EQ(read("docs/untitled.md").title, QStringLiteral("untitled.md"));

    // Without a shared identity the key follows the file's place on this computer.
    const WorkProject local{root.path(), QStringLiteral("device-1"), true};
    // Here 24 characters stand where the shared project has the relative path docs/plan.md.
    const QString key = MacWorkLinks::readReport(path("docs/plan.md"), local).key;
    EXPECT_TRUE(key.startsWith(QStringLiteral("checklist:device-1:")));
    EXPECT_EQ(key.size(), QStringLiteral("checklist:device-1:").size() + 24);
}

TEST(MacWorkLinksClipTest, CutsAfterASentenceOrWithAnEllipsis)
{
    // The full stop is character 1501 of 2501, within the limit of 2000, so the text ends there
    // without an ellipsis.
    const QString sentence = QString(1500, u'a') + u'.' + QString(1000, u'b');
    EXPECT_EQ(MacWorkLinks::clip(sentence, 2000), QString(1500, u'a') + u'.');
    // Cutting at this full stop would keep just 11 characters, so the text is cut at the limit
    // instead: 1999 characters and the ellipsis make 2000.
    const QString early = QString(10, u'a') + u'.' + QString(2490, u'b');
    EXPECT_EQ(MacWorkLinks::clip(early, 2000), early.left(1999) + QStringLiteral("…"));
    EXPECT_EQ(MacWorkLinks::clip(QStringLiteral("  short  "), 2000), QStringLiteral("short"));
}

} // namespace
