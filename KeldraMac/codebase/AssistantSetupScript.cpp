/*
 * Turns a terminal guide into the text of one shell script, without running anything itself. build
 * refuses a guide it cannot script, then joins sections whose order matters: the header defines
 * the cleanup trap and the helpers, the tool section sets keldra_bin, the PATH and sign-in section
 * uses it, and the guide's commands follow. Those commands are inserted unquoted, which works
 * because isSafe has limited their characters first; the tool path, server and release address go
 * through shellQuoted.
 */
#include "codebase/AssistantSetupScript.h"

#include "core/PlatformWords.h"

#include <QStringList>

namespace keldra::assistant_setup_script {

namespace {

// Decides whether a command can stand unquoted on a script line. Quotes, $, ;, |, & and line
// breaks are outside the accepted characters, and one such character refuses the whole command:
// a|b fails, while claude plugin install keldra@keldra passes.
bool isSafe(const QString& command)
{
    if (command.isEmpty() || command.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : command) {
        const char16_t u = c.unicode();
        // Plain ASCII ranges, so accented letters are refused, which QChar's own letter test would
        // let through.
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !QStringLiteral(" @./:-_=").contains(c))
            return false;
    }
    return true;
}

struct Connector {
    QString name;
    QString url;
    std::optional<QString> scope;
};

// Picks name, address and scope out of an mcp add command. In claude mcp add --scope user
// --transport http keldra URL they are keldra, the last word and user. In codex mcp add keldra
// --url URL the name is the fourth word and no scope is kept. codex mcp login keldra has four
// words and gives none, as do the plugin commands.
std::optional<Connector> connectorOf(const QString& command)
{
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5 || words[1] != u"mcp" || words[2] != u"add")
        return std::nullopt;
    const qsizetype url = words.indexOf(QStringLiteral("--url"));
    if (url >= 0 && url + 1 < words.size())
        return Connector{words[3], words[url + 1], std::nullopt};
    const qsizetype scope = words.indexOf(QStringLiteral("--scope"));
    return Connector{words[words.size() - 2], words.last(),
                     scope >= 0 && scope + 1 < words.size() ? std::optional(words[scope + 1]) : std::nullopt};
}

QStringList header(const QString& title, const QString& program, AssistantHost host)
{
    const QString installPage = host == AssistantHost::codex ? QStringLiteral("https://developers.openai.com/codex/cli")
                                                             : QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/overview");
    // work is emptied before the trap is set, so the cleanup cannot delete a directory named by an
    // inherited variable; the download section gives it a value later. The trap also runs on the
    // early exits, so a setup that stops halfway still removes its file. run echoes a command,
    // executes it, and on failure explains and exits with 1.
    return {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Keldra setup for ") + title,
        QStringLiteral("# Saved by Keldra. It runs the commands below, then deletes itself."),
        QStringLiteral("script_path=\"$0\""),
        QStringLiteral("work=''"),
        QStringLiteral("trap 'rm -f -- \"$script_path\"; [ -n \"$work\" ] && rm -rf -- \"$work\"' EXIT"),
        QStringLiteral("say() { printf '%s\\n' \"$1\"; }"),
        QStringLiteral("run() { printf '%s\\n' \"$ $*\"; \"$@\" || { say 'That command failed, so setup stopped. Nothing else was run.'; "
                       "say 'Read the message above, then save the setup script from Keldra again, or run the commands yourself.'; exit 1; }; }"),
        QStringLiteral("step() { run \"$@\"; }"),
        QStringLiteral("say ") + shellQuoted(QStringLiteral("Setting up Keldra for ") + title + QStringLiteral(".")),
        QStringLiteral("say ''"),
        QStringLiteral("if ! command -v ") + program + QStringLiteral(" >/dev/null 2>&1; then"),
        QStringLiteral("  say ") + shellQuoted(PlatformWords::local(title + QStringLiteral(" is not installed on this Mac, so nothing was changed."))),
        QStringLiteral("  say ") + shellQuoted(QStringLiteral("Install it first: ") + installPage),
        QStringLiteral("  say 'Then save the setup file from Keldra again.'"),
        QStringLiteral("  exit 1"),
        QStringLiteral("fi"),
    };
}

QStringList linkedTool(const QString& toolPath)
{
    // The executable test comes before ln, which would otherwise create a dangling link without
    // complaint. -f replaces an existing link, and -n keeps ln from following one that points to a
    // directory.
    return {
        QStringLiteral("say 'Linking the keldra command line tool in ~/.local/bin to the one that comes with Keldra, so it updates with the app.'"),
        QStringLiteral("keldra_bin=\"$HOME/.local/bin\""),
        QStringLiteral("bundled=") + shellQuoted(toolPath),
        QStringLiteral("if [ ! -x \"$bundled\" ]; then say 'The command line tool that comes with Keldra was not found. Open Keldra again, "
                       "then save the setup script again.'; exit 1; fi"),
        QStringLiteral("step mkdir -p \"$keldra_bin\""),
        QStringLiteral("step ln -sfn \"$bundled\" \"$keldra_bin/keldra\""),
    };
}

QStringList downloadedTool(const QString& release)
{
    // The release folder is single-quoted and the archive name after it double-quoted, so the
    // shell joins both into one word and still expands $target. awk strips the * that sha256sum
    // puts before a name in binary mode. A missing entry leaves expected empty, which counts as a
    // mismatch, and nothing is unpacked before the sums agree.
    return {
        QStringLiteral("say 'Installing the keldra command line tool in ~/.local/bin.'"),
        QStringLiteral("keldra_bin=\"$HOME/.local/bin\""),
        QStringLiteral("case \"$(uname -m)\" in aarch64|arm64) target=aarch64-unknown-linux-gnu ;; x86_64) target=x86_64-unknown-linux-gnu ;; "
                       "*) say 'This computer is not supported by the keldra command line tool.'; exit 1 ;; esac"),
        QStringLiteral("work=$(mktemp -d)"),
        QStringLiteral("step curl -fsSL -o \"$work/keldra.tar.gz\" ") + shellQuoted(release) + QStringLiteral("\"/keldra-$target.tar.gz\""),
        QStringLiteral("step curl -fsSL -o \"$work/SHA256SUMS\" ") + shellQuoted(release + QStringLiteral("/SHA256SUMS")),
        QStringLiteral("expected=$(awk -v name=\"keldra-$target.tar.gz\" '{ file = $2; sub(/^\\*/, \"\", file); if (file == name) { print $1; exit } }' "
                       "\"$work/SHA256SUMS\")"),
        QStringLiteral("actual=$(sha256sum \"$work/keldra.tar.gz\" | awk '{ print $1 }')"),
        QStringLiteral("if [ -z \"$expected\" ] || [ \"$expected\" != \"$actual\" ]; then say 'The download did not match its checksum, so nothing "
                       "was installed.'; exit 1; fi"),
        QStringLiteral("step mkdir -p \"$keldra_bin\""),
        QStringLiteral("step tar -xzf \"$work/keldra.tar.gz\" -C \"$work\""),
        QStringLiteral("step install -m 755 \"$work/keldra\" \"$keldra_bin/keldra\""),
    };
}

QStringList pathAndSignIn(const QString& apiBase)
{
    // Needs keldra_bin from the tool section. PATH is extended for this run if the folder is not
    // on it, but ~/.profile gets a line only when it does not mention .local/bin yet, so repeated
    // runs do not pile up lines. The browser sign-in is skipped when auth status already reports a
    // stored one.
    return {
        QStringLiteral("case \":$PATH:\" in *\":$keldra_bin:\"*) ;; *)"),
        QStringLiteral("  if ! grep -qs '.local/bin' \"$HOME/.profile\"; then printf '\\n# Added by Keldra setup: the keldra command line tool\\n"
                       "export PATH=\"$HOME/.local/bin:$PATH\"\\n' >> \"$HOME/.profile\"; say 'Added ~/.local/bin to your PATH in ~/.profile.'; fi"),
        QStringLiteral("  export PATH=\"$keldra_bin:$PATH\" ;;"),
        QStringLiteral("esac"),
        QStringLiteral("step \"$keldra_bin/keldra\" config set apiBase ") + shellQuoted(apiBase),
        QStringLiteral("if ! \"$keldra_bin/keldra\" auth status 2>/dev/null | grep -q '\"source\":\"stored\"'; then"),
        QStringLiteral("  say 'Sign in to Keldra in your browser for the command line tool.'"),
        QStringLiteral("  step \"$keldra_bin/keldra\" auth login"),
        QStringLiteral("fi"),
        QStringLiteral("say ''"),
    };
}

// Turns one guide command into script lines. A connector whose address already shows in mcp get is
// left alone, so setup can be repeated. Otherwise an entry of that name is removed before the add;
// the removal is not wrapped in run, because having nothing to remove must not stop the setup.
QStringList commandLines(const QString& command, const QString& program)
{
    const std::optional<Connector> connector = connectorOf(command);
    if (!connector)
        return {QStringLiteral("run ") + command};
    // The removal names the scope of the add, so both act on the same entry: here mcp remove
    // --scope user keldra.
    const QString scope = connector->scope ? QStringLiteral(" --scope ") + *connector->scope : QString();
    return {
        QStringLiteral("if ") + program + QStringLiteral(" mcp get ") + connector->name + QStringLiteral(" 2>/dev/null | grep -qF -- ")
            + shellQuoted(connector->url) + QStringLiteral("; then"),
        QStringLiteral("  say ") + shellQuoted(QStringLiteral("Keldra is already connected (") + connector->url
                                               + QStringLiteral("), so it was left as it is.")),
        QStringLiteral("else"),
        QStringLiteral("  ") + program + QStringLiteral(" mcp remove") + scope + QStringLiteral(" ") + connector->name
            + QStringLiteral(" >/dev/null 2>&1"),
        QStringLiteral("  run ") + command,
        QStringLiteral("fi"),
    };
}

} // namespace

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString fileName(AssistantHost host)
{
    return QStringLiteral("Keldra setup for ") + assistant_host::title(host) + QStringLiteral(".command");
}

std::variant<QString, BuildError> build(const AssistantGuide& guide, const QString& server,
                                        const std::optional<QString>& appToolPath, const QString& releases)
{
    if (!assistant_host::runsInTerminal(guide.host))
        return BuildError{UnsupportedHost{}};
    if (guide.commands.isEmpty())
        return BuildError{NoCommands{}};
    // Every command is checked before any text is assembled, and the first one refused is the one
    // reported.
    for (const QString& command : guide.commands) {
        if (!isSafe(command))
            return BuildError{UnsafeCommand{command}};
    }
    const QString title = assistant_host::title(guide.host);
    const QString program = guide.host == AssistantHost::codex ? QStringLiteral("codex") : QStringLiteral("claude");
    // Resolved as in AssistantGuide::make, so giving both the same server text keeps the tool and
    // the connector on one backend. The channel matters just for a download: production fetches
    // from releases/cli/latest, another listed server from releases/cli/alpha.
    const QString apiBase = AssistantGuide::knownServer(server).value_or(AssistantGuide::productionServer());
    const QString channel = apiBase == AssistantGuide::productionServer() ? QStringLiteral("latest") : QStringLiteral("alpha");
    QStringList lines = header(title, program, guide.host);
    lines += appToolPath ? linkedTool(*appToolPath) : downloadedTool(releases + QStringLiteral("/cli/") + channel);
    lines += pathAndSignIn(apiBase);
    for (const QString& command : guide.commands)
        lines += commandLines(command, program);
    lines += {QStringLiteral("say ''"),
              QStringLiteral("say ") + shellQuoted(QStringLiteral("Done. Restart ") + title + QStringLiteral(", then start a new conversation.")),
              QStringLiteral("say 'This setup file removes itself now. You can close this window.'")};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace keldra::assistant_setup_script
