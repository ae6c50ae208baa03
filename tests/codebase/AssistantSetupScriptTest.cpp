/*
 * Follows the assistant setup from guide to script to window. An AssistantGuide holds the commands
 * for one host and server, script::build turns it into shell text or a BuildError, and the
 * hand-off code or AssistantTerminalSetupView saves that text. The fixture runs built scripts for
 * real in a scratch home, so links, profile lines and sign-in files can be checked on disk. The
 * view tests swap the save step for a coroutine of their own, which lets them choose each outcome
 * without a file dialog.
 */
#include "codebase/AssistantGuide.h"
#include "codebase/AssistantSetupScript.h"
#include "codebase/views/AssistantTerminalSetupView.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"
#include "support/RunTask.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QProcess>
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace keldra {
namespace {

namespace script = assistant_setup_script;
using Host = AssistantHost;

QString production()
{
    return server_environment::rawValue(ServerEnvironment::production);
}

QString alpha()
{
    return server_environment::rawValue(ServerEnvironment::alpha);
}

TEST(AssistantGuideTest, GuidesFollowTheServerTheyAreWrittenFor)
{
    // One trailing slash is tolerated and dropped from the result. Two slashes or a different
    // letter case make the address unknown.
    EXPECT_EQ(AssistantGuide::knownServer(production() + QStringLiteral("/")), production());
    EXPECT_FALSE(AssistantGuide::knownServer(production() + QStringLiteral("//")));
    EXPECT_FALSE(AssistantGuide::knownServer(production().toUpper()));

    const AssistantGuide claudeCode = AssistantGuide::make(Host::claudeCode, production());
    EXPECT_FALSE(claudeCode.connectorURL);
    EXPECT_EQ(claudeCode.commands.size(), 2);
    EXPECT_FALSE(claudeCode.note);
    EXPECT_TRUE(claudeCode.morningTask);

    // Away from production the guide shrinks to the single connector command, which carries the
    // alpha address. The note has to name both servers, and the morning task is gone.
    const AssistantGuide onAlpha = AssistantGuide::make(Host::claudeCode, alpha());
    EXPECT_EQ(onAlpha.commands, QStringList{QStringLiteral("claude mcp add --scope user --transport http keldra ") + alpha()
                                            + QStringLiteral("/api/private/mcp")});
    EXPECT_TRUE(onAlpha.note->contains(production()) && onAlpha.note->contains(alpha()));
    EXPECT_FALSE(onAlpha.morningTask);

    const AssistantGuide codex = AssistantGuide::make(Host::codex, production());
    EXPECT_TRUE(codex.note && codex.fallback);
    EXPECT_FALSE(AssistantGuide::make(Host::codex, alpha()).fallback);

    // An address that is not known falls back to production, both in the server field and in the
    // connector URL built from it.
    const AssistantGuide unknown = AssistantGuide::make(Host::chatgpt, QStringLiteral("https://elsewhere.example"));
    EXPECT_EQ(unknown.server, production());
    EXPECT_EQ(unknown.connectorURL, production() + QStringLiteral("/api/private/mcp"));
    EXPECT_TRUE(unknown.apiNotice);
    EXPECT_FALSE(unknown.morningTask);
    // The steps for this host read the same whichever server is used; the address is shown through
    // connectorURL instead.
    EXPECT_EQ(AssistantGuide::make(Host::chatgpt, alpha()).steps, unknown.steps);
}

TEST(AssistantSetupScriptTest, OnlySafeCommandsOfTerminalAssistantsBecomeAScript)
{
    // One guide is reused for every row, with its host and commands overwritten, so the rows
    // differ in nothing else.
    AssistantGuide guide = AssistantGuide::make(Host::codex, alpha());
    struct Case {
        const char* name;
        Host host;
        QStringList commands;
        script::BuildError error;
    };
    // The error carries the offending command. In the "dollar" row both commands are bad and the
    // first is reported; in the "empty" row a good first command does not rescue the empty second
    // one. A leading dash is refused even though its characters are harmless.
    const std::vector<Case> cases = {
        {"chat assistant", Host::other, {QStringLiteral("npx skills add x")}, script::UnsupportedHost{}},
        {"no commands", Host::codex, {}, script::NoCommands{}},
        {"empty", Host::codex, {QStringLiteral("codex mcp login keldra"), QString()}, script::UnsafeCommand{QString()}},
        {"quote", Host::codex, {QStringLiteral("codex it's")}, script::UnsafeCommand{QStringLiteral("codex it's")}},
        {"dollar", Host::codex, {QStringLiteral("codex $HOME"), QStringLiteral("codex ;")}, script::UnsafeCommand{QStringLiteral("codex $HOME")}},
        {"non-ASCII", Host::codex, {QStringLiteral("codex caf\u00e9")}, script::UnsafeCommand{QStringLiteral("codex caf\u00e9")}},
        {"leading dash", Host::codex, {QStringLiteral("--api-base=x")}, script::UnsafeCommand{QStringLiteral("--api-base=x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guide.host = c.host;
        guide.commands = c.commands;
        const auto built = script::build(guide, alpha(), std::nullopt);
        // This has to be an ASSERT, because std::get on the wrong alternative would throw.
        ASSERT_TRUE(std::holds_alternative<script::BuildError>(built));
        EXPECT_EQ(std::get<script::BuildError>(built), c.error);
    }
    EXPECT_EQ(script::fileName(Host::claudeCode), QStringLiteral("Keldra setup for Claude Code.command"));

    // Passing nullopt for the tool makes the script fetch a release, which puts the channel into
    // its text: "latest" for production and "alpha" for the alpha server.
    const auto downloading = [](const QString& server) {
        return std::get<QString>(script::build(AssistantGuide::make(Host::codex, server), server, std::nullopt));
    };
    EXPECT_TRUE(downloading(production()).contains(QStringLiteral("/cli/latest/SHA256SUMS'")));
    EXPECT_TRUE(downloading(alpha()).contains(QStringLiteral("/cli/alpha/SHA256SUMS'")));
    // An unknown server reaches the script as production too, so the tool is not configured for an
    // address the guide would not use.
    EXPECT_TRUE(downloading(QStringLiteral("https://elsewhere.example")).contains(QStringLiteral("config set apiBase '") + production() + QStringLiteral("'")));
    // With a tool path given there is nothing to download, hence no mktemp in the text. The old
    // connector is removed with its output silenced before the new one is added, as there may be
    // none to remove.
    const QString claude = std::get<QString>(script::build(AssistantGuide::make(Host::claudeCode, alpha()), alpha(), QStringLiteral("/opt/k/keldra")));
    EXPECT_TRUE(claude.contains(QStringLiteral("\n  claude mcp remove --scope user keldra >/dev/null 2>&1\n")));
    EXPECT_FALSE(claude.contains(QStringLiteral("mktemp")));
    EXPECT_TRUE(claude.endsWith(QStringLiteral("close this window.'\n")));
    EXPECT_TRUE(std::get<QString>(script::build(AssistantGuide::make(Host::codex, production()), production(), QStringLiteral("/k")))
                    .contains(QStringLiteral("\nrun codex mcp login keldra\n")));
}

// The saved script run by dash in a scratch home, against the stand-in tool (at a path with a
// quote in it) and a stub of the assistant.
class SetupScriptRunTest : public ::testing::Test {
protected:
    // The home folder is not made here; run() creates it just before the script starts.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bin()));
        ASSERT_TRUE(QDir().mkpath(toolFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool()));
    }

    QString bin() const { return QDir(scratch.path()).filePath(QStringLiteral("bin")); }
    QString home() const { return QDir(scratch.path()).filePath(QStringLiteral("home")); }
    QString toolFolder() const { return QDir(scratch.path()).filePath(QStringLiteral("Keldra's tool")); }
    QString tool() const { return QDir(toolFolder()).filePath(QStringLiteral("keldra")); }
    // Kept out of SetUp so that a test can run without the assistant. QFile::copy does not
    // overwrite, so a second call within one test would fail.
    void installCodex() { ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_ASSISTANT_STUB), QDir(bin()).filePath(QStringLiteral("codex")))); }

    // Saves and runs the script; its output. Without the program's tool it downloads a release.
    QString run(int expectedStatus, std::optional<QString> appTool = QString(), const QString& releases = script::releaseHost)
    {
        // The argument has three meanings: an empty string, the default, stands for the fixture's
        // tool, nullopt for no tool at all, and other text is used as the path.
        if (appTool && appTool->isEmpty())
            appTool = tool();
        const QString text = std::get<QString>(script::build(AssistantGuide::make(Host::codex, alpha()), alpha(), appTool, releases));
        const QString path = QDir(scratch.path()).filePath(script::fileName(Host::codex));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes the text to disk before dash opens the file by its path.
        file.close();
        // Succeeds when the folder is already there, so a second run() in the same test meets
        // whatever the first one left behind.
        QDir().mkpath(home());
        QProcess dash;
        // Starts out empty, so the script sees HOME and PATH and none of the variables of the
        // person running the tests.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home());
        // The scratch folder comes first, so the stub is found ahead of a real assistant in the
        // system folders.
        environment.insert(QStringLiteral("PATH"), bin() + QStringLiteral(":/usr/bin:/bin"));
        dash.setProcessEnvironment(environment);
        dash.start(QStringLiteral("/usr/bin/dash"), {path});
        EXPECT_TRUE(dash.waitForFinished(60000));
        EXPECT_EQ(dash.exitCode(), expectedStatus) << dash.readAllStandardError().toStdString();
        // Since the script removes itself, its absence also leaves the path free for the next
        // run() to write.
        EXPECT_FALSE(QFileInfo::exists(path)) << "the script deletes itself";
        return QString::fromUtf8(dash.readAllStandardOutput());
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(QDir(home()).filePath(relative));
        // A missing file reads as empty, so a test that looks for text in it fails with an
        // ordinary message.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir scratch;
};

TEST_F(SetupScriptRunTest, ItLinksSignsInAndConnectsOnceThenLeavesTheConnectorAlone)
{
    installCodex();
    const QString first = run(0);
    EXPECT_TRUE(first.contains(QStringLiteral("Done. Restart Codex"))) << first.toStdString();
    // The command is a symbolic link to the given tool rather than a copy, and the quote in that
    // path has to survive the shell.
    EXPECT_EQ(QFileInfo(QDir(home()).filePath(QStringLiteral(".local/bin/keldra"))).symLinkTarget(), tool());
    EXPECT_TRUE(read(QStringLiteral(".profile")).contains("export PATH=\"$HOME/.local/bin:$PATH\""));
    EXPECT_TRUE(read(QStringLiteral(".config/keldra/config.json")).contains(alpha().toUtf8()));
    EXPECT_TRUE(read(QStringLiteral(".config/keldra/accounts.json")).contains("\"active\": true"));
    // The stub's log sits beside it in bin() and shows the arguments it was given, which proves
    // that the connector was added with the alpha address.
    QFile log(QDir(bin()).filePath(QStringLiteral("assistant.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(("\"mcp\", \"add\", \"keldra\", \"--url\", \"" + alpha() + "/api/private/mcp\"").toUtf8()));

    // Running again in the same home must change nothing: the connector is recognised, the sign-in
    // is kept and the profile still has a single export line.
    const QString second = run(0);
    EXPECT_TRUE(second.contains(QStringLiteral("Keldra is already connected"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("Sign in to Keldra in your browser"))) << "a stored sign-in is kept";
    EXPECT_EQ(read(QStringLiteral(".profile")).count("export PATH"), 1);
}

TEST_F(SetupScriptRunTest, WithoutTheProgramsToolItInstallsTheReleaseItsSumsName)
{
    installCodex();
    test::TestBackend backend;
    // The local test server takes the place of the release host, so its request log shows which
    // channel was asked for.
    const QString releases = QString::fromStdString(backend.server().baseURL());
    const QString output = run(0, std::nullopt, releases);
    EXPECT_TRUE(output.contains(QStringLiteral("Done. Restart Codex"))) << output.toStdString();
    const QFileInfo installed(QDir(home()).filePath(QStringLiteral(".local/bin/keldra")));
    EXPECT_FALSE(installed.isSymLink()) << "a copy of the release, not a link";
    EXPECT_TRUE(installed.isExecutable());
    EXPECT_EQ(backend.server().requests("GET", "/cli/alpha/SHA256SUMS").size(), 1u) << "the alpha server's channel";
    EXPECT_TRUE(read(QStringLiteral(".config/keldra/config.json")).contains(alpha().toUtf8()));

    // The first installation has to go, or the check at the end could not tell a refused download
    // from the earlier copy.
    ASSERT_TRUE(QFile::remove(installed.filePath()));
    // Replaces the next answer for the sums file with a sum that the served archive does not have.
    // The script must then stop with status 1.
    backend.server().failNext("GET", "/cli/alpha/SHA256SUMS",
                              test::scriptedReply(200, std::string(64, '0') + "  keldra-x86_64-unknown-linux-gnu.tar.gz\n", "text/plain"));
    const QString refused = run(1, std::nullopt, releases);
    EXPECT_TRUE(refused.contains(QStringLiteral("did not match its checksum"))) << refused.toStdString();
    EXPECT_FALSE(QFileInfo::exists(installed.filePath())) << "nothing is installed from a download that does not match";
}

TEST_F(SetupScriptRunTest, WithoutTheAssistantNothingIsChanged)
{
    // installCodex() is left out on purpose. The script has to look for the assistant before it
    // links the tool, otherwise the link would remain after the failure.
    const QString output = run(1);
    EXPECT_TRUE(output.contains(QStringLiteral("Codex is not installed on this computer"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(home()).filePath(QStringLiteral(".local/bin/keldra"))));
}

TEST_F(SetupScriptRunTest, TheSetupViewSavesAnOwnerOnlyScriptAndTellsWhatHappened)
{
    using Outcome = assistant_terminal_hand_off::Outcome;
    const QString saved = QDir(scratch.path()).filePath(script::fileName(Host::codex));
    EXPECT_EQ(assistant_terminal_hand_off::write(saved, QStringLiteral("#!/bin/sh\n")), (Outcome{Outcome::Kind::saved, saved}));
    struct stat mode {};
    ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &mode), 0);
    // The mask drops the file type bits. The owner needs the execute bit to start the script, and
    // nobody else gets access.
    EXPECT_EQ(mode.st_mode & 0777, 0700u);
    // Files cannot be created under /proc, not even by root, so this save fails whoever runs the
    // tests.
    const Outcome refused = assistant_terminal_hand_off::write(QStringLiteral("/proc/no-such/x.command"), QStringLiteral("x"));
    EXPECT_EQ(refused.kind, Outcome::Kind::failed);
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("The script could not be saved. ")));

    AssistantTerminalSetupView view(AssistantGuide::make(Host::codex, alpha()), alpha(), tool());
    // One answer for each click below, in order: a failure, a success and a default Outcome
    // standing for a cancelled save.
    std::vector<Outcome> answers = {refused, Outcome{Outcome::Kind::saved, saved}, Outcome{}};
    view.setSave([&](QString text, QString name) -> QCoro::Task<Outcome> {
        EXPECT_TRUE(text.startsWith(QStringLiteral("#!/bin/sh\n")));
        EXPECT_EQ(name, script::fileName(Host::codex));
        const Outcome next = answers.front();
        answers.erase(answers.begin());
        co_return next;
    });
    // The view is given a size and shown so that its layout runs; the geometry checks further down
    // depend on it.
    view.resize(620, 900);
    view.show();
    EXPECT_TRUE(view.subtitle().endsWith(QStringLiteral(". Skills are not included.")));
    EXPECT_FALSE(view.subtitle().contains(QStringLiteral("://")));
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("assistant-setup-copy"))->accessibleName(),
              QStringLiteral("Copy all commands"));
    auto* status = view.findChild<QLabel*>(QStringLiteral("assistant-setup-status"));
    auto* save = view.findChild<QPushButton*>(QStringLiteral("assistant-setup-save"));
    EXPECT_TRUE(qobject_cast<PlanPrimaryButton*>(save)) << "saving is the prominent, tinted button";
    save->click();
    // The save is a coroutine, so the test waits for the button to be enabled again before it
    // reads the status.
    ASSERT_TRUE(test::waitUntil([&] { return save->isEnabled(); }));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("The script could not be saved. ")));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(" The commands above still work: copy them into a terminal.")));
    save->click();
    ASSERT_TRUE(test::waitUntil([&] { return status->text() == QStringLiteral("Setup script saved"); }));
    auto* detail = view.findChild<QLabel*>(QStringLiteral("assistant-setup-status-detail"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(status->font().weight(), QFont::DemiBold);
    EXPECT_EQ(detail->font().weight(), QFont::Normal);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A title at y 10
    // with height 14 has its bottom at 23, so a detail at 26 gives 26 - 23 - 1 = 2.
    EXPECT_EQ(detail->y() - status->geometry().bottom() - 1, 2) << "2 points below the title";
    save->click();
    // The answer is taken before the view has dealt with it, so an empty list alone would be too
    // early; the button must be enabled as well.
    ASSERT_TRUE(test::waitUntil([&] { return answers.empty() && save->isEnabled(); }));
    EXPECT_TRUE(detail->text().contains(script::fileName(Host::codex))) << "a cancelled save keeps the last outcome";

    // The review folds out as a disclosure, read as a button that says whether it is open.
    auto* review = view.findChild<QToolButton*>(QStringLiteral("assistant-setup-review"));
    QAccessibleInterface* readOut = QAccessible::queryAccessibleInterface(review);
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->role(), QAccessible::Button);
    EXPECT_TRUE(readOut->state().collapsed);
    review->click();
    EXPECT_TRUE(readOut->state().expanded);
    // Assistive technology should meet a button that opens and closes, not a check box.
    EXPECT_FALSE(readOut->state().checkable);
    // The script reads on a rounded card, 8 points in on every side.
    auto* box = view.findChild<QWidget*>(QStringLiteral("assistant-setup-script-box"));
    ASSERT_NE(box, nullptr);
    // Two margins of 8 make 16, so a greater height means that the script's text has been laid
    // out.
    ASSERT_TRUE(test::waitUntil([&] { return box->isVisible() && box->height() > 16; }));
    const QRect scriptArea = view.findChild<QLabel*>(QStringLiteral("assistant-setup-script"))->geometry();
    EXPECT_EQ(scriptArea.topLeft(), QPoint(8, 8));
    // Sized as every other 11-point text, not in typographic points.
    EXPECT_DOUBLE_EQ(view.findChild<QLabel*>(QStringLiteral("assistant-setup-script"))->font().pointSizeF(),
                     Fonts::system(11).pointSizeF());
    // right() is the last column inside, as with bottom() above: a box 300 wide whose text ends at
    // column 291 leaves 300 - 291 - 1 = 8.
    EXPECT_EQ(box->width() - scriptArea.right() - 1, 8);
    const QImage card = box->grab().toImage();
    // Row 1 at mid-width lies within the 8-point margin, above the text, so it shows the plain
    // fill. The corner pixel falls outside the rounding and must differ.
    const QColor edge = card.pixelColor(card.width() / 2, 1);
    EXPECT_EQ(edge.rgb(), Palette::quietFill().rgb());
    EXPECT_NE(card.pixelColor(0, 0).rgb(), edge.rgb()) << "the corners are rounded";
    test::screenshotsLightAndDark(view, QStringLiteral("assistant-setup-view"));

    // A command that the builder refuses still gives a view, but one with saving disabled and an
    // explanation showing.
    AssistantGuide unsafe = AssistantGuide::make(Host::codex, alpha());
    unsafe.commands = {QStringLiteral("codex $(whoami)")};
    AssistantTerminalSetupView refusedView(unsafe, alpha(), tool());
    EXPECT_FALSE(refusedView.findChild<QPushButton*>(QStringLiteral("assistant-setup-save"))->isEnabled());
    // This view is never shown, so isVisible() would be false regardless. isVisibleTo() asks
    // whether the label would appear along with its parent.
    EXPECT_TRUE(refusedView.findChild<QLabel*>(QStringLiteral("assistant-setup-unbuildable"))->isVisibleTo(&refusedView));
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("assistant-setup-unbuildable"))->isVisibleTo(&view));
}

TEST_F(SetupScriptRunTest, TheSavePanelSaysHowToRunTheScriptAndCancelsAsNone)
{
    using Outcome = assistant_terminal_hand_off::Outcome;
    QString caption;
    // The panel runs its own event loop; answer it once it is up.
    QTimer answer;
    // The timer keeps firing because the panel does not exist yet when it starts; ticks before
    // then find no modal file dialog and do nothing.
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            caption = panel->windowTitle();
            panel->reject();
        }
    });
    answer.start();
    // Returns once the panel has been rejected from the timer, which the hand-off must report as
    // cancelled and not as failed.
    const Outcome outcome = test::runTask(
        assistant_terminal_hand_off::saveAndReveal(QStringLiteral("#!/bin/sh\n"), script::fileName(Host::codex), nullptr));
    EXPECT_EQ(outcome.kind, Outcome::Kind::cancelled);
    EXPECT_EQ(caption, QStringLiteral("Save the script, then run it from your file manager or a terminal."));
}

TEST_F(SetupScriptRunTest, TheSetupViewFollowsTheReleaseHostWhenItDrawsAndSaves)
{
    using Outcome = assistant_terminal_hand_off::Outcome;
    const QString first = QStringLiteral("https://releases-one.keldra.test");
    const QString second = QStringLiteral("https://releases-two.keldra.test");
    Defaults::shared().setString(script::releaseHostKey, first);
    // Built without a tool, so the script downloads and therefore contains the release host under
    // test.
    AssistantTerminalSetupView view(AssistantGuide::make(Host::codex, alpha()), alpha(), std::nullopt);
    QString saved;
    view.setSave([&](QString text, QString) -> QCoro::Task<Outcome> {
        saved = text;
        co_return Outcome{};
    });
    view.resize(620, 900);
    view.show();
    auto* shown = view.findChild<QLabel*>(QStringLiteral("assistant-setup-script"));
    EXPECT_TRUE(shown->text().contains(first));
    Defaults::shared().setString(script::releaseHostKey, second);
    // Changing the setting is followed by a repaint request, and the script text is expected to be
    // renewed as part of it.
    view.update();
    EXPECT_TRUE(test::waitUntil([&] { return shown->text().contains(second); })) << "drawn from the host as it is now";
    const QString third = QStringLiteral("https://releases-three.keldra.test");
    // Here no repaint is requested between the change and the click, so the saved text has to be
    // built from the setting at the moment of pressing.
    Defaults::shared().setString(script::releaseHostKey, third);
    view.findChild<QPushButton*>(QStringLiteral("assistant-setup-save"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_TRUE(saved.contains(third)) << "saved as built when pressed";
    // Defaults are shared across the process, so the key is taken out again for the tests that
    // follow.
    Defaults::shared().remove(script::releaseHostKey);
}

} // namespace
} // namespace keldra
