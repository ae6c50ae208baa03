// The build sessions table: the agent's dot, the cells' fallbacks and links, the copy mark.

#include "packets/views/PacketBuildSessionsView.h"

#include "support/ScreenshotLightAndDark.h"
#include "support/TestClock.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace build_sessions_test {

using namespace std::chrono_literals;

// The test clock's start minus the given age, as the backend writes times.
QString agedBy(std::chrono::seconds age)
{
    // Each call makes a fresh clock, so an age is right against a test's own clock until that one
    // is advanced.
    return timestamp::formatInternetDateTime(test::TestClock().now() - age);
}

// Folder, branch, links, label and agent stay unset, so a test gets the fallback cells unless it
// fills them in.
PacketBuildSession session(const char* id)
{
    PacketBuildSession value;
    value.id = QString::fromLatin1(id);
    value.device = {QStringLiteral("d1"), QStringLiteral("Workstation")};
    value.lastActiveAt = agedBy(30min);
    return value;
}

// Cells of one column share an object name, so this gives that column's texts, which the tests
// compare in row order.
std::vector<QString> texts(QWidget& view, const char* name)
{
    std::vector<QString> found;
    for (QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(name)))
        found.push_back(label->text());
    return found;
}

TEST(PacketBuildSessionsViewTest, TheDotFollowsTheAgentAtEachMinutesRedraw)
{
    test::TestClock clock;
    PacketBuildSession building = session("s1");
    building.agent = QStringLiteral("codex");
    // Nine minutes still counts as building. Two more make it eleven, past the limit, and the line
    // falls back to the last sync: 30 + 2 = 32 minutes.
    building.agentActiveAt = agedBy(9min);
    // The progress holds the total first and the done count second, hence "2 of 5".
    PacketBuildSessionsView view({building}, PacketProgress{5, 2}, clock);
    EXPECT_EQ(texts(view, "packet-build-status-text"), std::vector<QString>{"Codex is building this · on Workstation · 9 min ago"});
    EXPECT_EQ(texts(view, "packet-build-progress"), std::vector<QString>{"· 2 of 5 tasks done"});
    struct Ink {
        const char* name;
        QColor expected;
    };
    for (const Ink& row : {Ink{"packet-build-status-text", Palette::ink()}, Ink{"packet-build-progress", Palette::mutedInk()},
                           Ink{"packet-build-folder", Palette::ink()}, Ink{"packet-build-none", Palette::faintInk()}}) {
        // Finds one label of that name, which is enough here because the view has a single row.
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(label) << row.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.expected) << row.name;
    }
    // The test clock moves without real time passing, so the redraw is asked for by hand.
    clock.advance(2min);
    view.redraw();
    EXPECT_EQ(texts(view, "packet-build-status-text"), std::vector<QString>{"Last synced from Workstation · 32 min ago"});
}

TEST(PacketBuildSessionsViewTest, CellsFallBackToADashAndOnlyWebAddressesLink)
{
    test::TestClock clock;
    PacketBuildSession bare = session("bare");
    PacketBuildSession linked = session("linked");
    linked.folder = QStringLiteral("/home/ada/threads");
    linked.branch = QStringLiteral("threads-drafts");
    linked.prUrl = QStringLiteral("https://github.com/keldra/threads/pull/42");
    linked.sessionUrl = QStringLiteral("https://chatgpt.com/codex/tasks/1");
    linked.sessionLabel = QStringLiteral("never shown beside a link");
    linked.agent = QStringLiteral("codex");
    // Neither address is http or https, so neither may become a button. The session still has a
    // label to show in its place.
    PacketBuildSession unsafe = session("unsafe");
    unsafe.prUrl = QStringLiteral("file:///etc/passwd");
    unsafe.sessionUrl = QStringLiteral("javascript:alert(1)");
    unsafe.sessionLabel = QStringLiteral("codex-session-7");
    PacketBuildSessionsView view({bare, linked, unsafe}, std::nullopt, clock);

    EXPECT_EQ(texts(view, "packet-build-folder"), (std::vector<QString>{"—", "/home/ada/threads", "—"}));
    EXPECT_EQ(texts(view, "packet-build-branch"), (std::vector<QString>{"—", "threads-drafts", "—"}));
    const auto pr = view.findChildren<QPushButton*>(QStringLiteral("packet-build-pr"));
    ASSERT_EQ(pr.size(), 1);
    // The button's number is the end of the pull request's address, /pull/42.
    EXPECT_EQ(pr[0]->text(), "#42");
    const auto open = view.findChildren<QPushButton*>(QStringLiteral("packet-build-open"));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->text(), "Open in Codex");
    EXPECT_EQ(texts(view, "packet-build-label"), std::vector<QString>{"codex-session-7"}) << "the label beside no link";
    // The bare row lacks both a pull request and a session; the third row lacks just the pull
    // request, since its label fills the other cell.
    EXPECT_EQ(texts(view, "packet-build-none").size(), 3u) << "bare's two and the file address";
    EXPECT_TRUE(texts(view, "packet-build-progress").empty());

    view.resize(760, 200);
    test::screenshotsLightAndDark(view, QStringLiteral("packet-build-sessions"));
}

TEST(PacketBuildSessionsViewTest, ALongFolderLosesItsStartWithinTheCell)
{
    test::TestClock clock;
    PacketBuildSession deep = session("deep");
    // Forty letters in the middle make the path far too wide for the 260 pixels checked below.
    deep.folder = QStringLiteral("/home/demo/src/clients/keldra/worktrees/threads-drafts-first-cut/%1/checkout-alpha")
                      .arg(QString(40, u'x'));
    PacketBuildSessionsView view({deep}, std::nullopt, clock);
    view.show();
    auto* folder = view.findChild<QLabel*>(QStringLiteral("packet-build-folder"));
    ASSERT_TRUE(folder);
    // The start is what goes, because the end of the path tells one checkout from another.
    EXPECT_TRUE(folder->text().startsWith(u'\u2026')) << folder->text().toStdString();
    EXPECT_TRUE(folder->text().endsWith(QStringLiteral("/checkout-alpha"))) << folder->text().toStdString();
    EXPECT_LE(folder->fontMetrics().horizontalAdvance(folder->text()), 260);
    EXPECT_LE(folder->width(), 260);
    // The whole path stays within reach in the tooltip, as the visible text no longer holds it.
    EXPECT_EQ(folder->toolTip(), *deep.folder);
    EXPECT_EQ(folder->accessibleName(), *deep.folder) << "read out whole";
}

TEST(PacketBuildSessionsViewTest, CopyingMovesTheMarkToTheLastRowCopied)
{
    test::TestClock clock;
    PacketBuildSession first = session("first");
    first.sessionLabel = QStringLiteral("label-1");
    PacketBuildSession second = session("second");
    second.sessionLabel = QStringLiteral("label-2");
    PacketBuildSessionsView view({first, second}, std::nullopt, clock);
    // The view remembers the id of one copied session, so the second copy takes the mark away from
    // the first row instead of adding another.
    view.copyLabel(first);
    view.copyLabel(second);
    EXPECT_EQ(QApplication::clipboard()->text(), "label-2");
    EXPECT_EQ(view.copied(), "second");
    std::vector<QString> titles;
    for (QPushButton* button : view.findChildren<QPushButton*>(QStringLiteral("packet-build-copy")))
        titles.push_back(button->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Copy", "Copied"}));
}

} // namespace build_sessions_test
} // namespace keldra
