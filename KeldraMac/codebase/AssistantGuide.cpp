/*
 * Builds the connection instructions for one assistant against one backend server. make settles
 * the server first: a listed one is used, and anything else is replaced by production with a
 * notice saying so. From that server it derives the connector address, then passes the half-filled
 * guide to a terminal or a chat writer, which adds the summary, the steps and any commands. A
 * terminal guide's commands are more than display text: the setup script builder checks, parses
 * and runs them, so their wording must suit both uses.
 */
#include "codebase/AssistantGuide.h"

#include "core/ServerEnvironment.h"

namespace keldra {

namespace {

const QString skillsProject = QStringLiteral("https://agentskills.io");

// Gives the request for a weekday morning sync, or none for a host that does not run in a
// terminal. Each request names the skill in its host's own form: a slash command for Claude Code,
// the skill's name for Codex.
std::optional<AssistantGuide::MorningTask> morningTaskOf(AssistantHost host)
{
    QString request;
    QString app;
    if (host == AssistantHost::claudeCode) {
        request = QStringLiteral("Create a local scheduled task named \"Keldra morning sync\" that runs every weekday at 6:45 AM "
                                 "my local time with this prompt: /keldra:sync morning");
        app = QStringLiteral("Claude Desktop");
    } else if (host == AssistantHost::codex) {
        request = QStringLiteral("Create a scheduled task named \"Keldra morning sync\" that runs every weekday at 6:45 AM my "
                                 "local time with this prompt: Use Keldra Sync (the keldra-sync skill) in morning mode.");
        app = QStringLiteral("the Codex app");
    } else {
        return std::nullopt;
    }
    return AssistantGuide::MorningTask{
        QStringLiteral("Sync each weekday morning"), request,
        QStringLiteral("Run it once by hand first and choose Always allow for `keldra`, so the morning run is not stopped by a "
                       "permission prompt. It runs only while ") + app
            + QStringLiteral(" is open and your computer is awake. Keldra makes your digest either way.")};
}

// Expects host and connectorURL to be set already: the steps say to paste the URL below but do not
// contain it. Claude and ChatGPT are set up by clicking, so their commands stay empty.
void chatGuide(AssistantGuide& guide)
{
    if (guide.host == AssistantHost::claude) {
        guide.summary = QStringLiteral("Search and save to Keldra from Claude on the web, in Claude Desktop and in Cowork.");
        guide.steps = {QStringLiteral("In Claude, open Settings > Connectors and choose Add custom connector."),
                       QStringLiteral("Paste the connector URL below."),
                       QStringLiteral("Sign in to Keldra when asked. If Claude asks how it should identify itself, choose "
                                      "Claude's published identity.")};
    } else if (guide.host == AssistantHost::chatgpt) {
        guide.summary = QStringLiteral("Search and save to Keldra from ChatGPT, including deep research and company knowledge.");
        guide.steps = {QStringLiteral("In ChatGPT, open Settings > Apps, turn on Developer mode under Advanced settings, and "
                                      "choose Create app."),
                       QStringLiteral("Paste the connector URL below as the MCP server URL, and choose OAuth."),
                       QStringLiteral("Sign in to Keldra when asked.")};
    } else {
        // Reached for other, since make sends both terminal hosts elsewhere. This guide does have
        // a command, yet the setup script builder still refuses it because the host does not run
        // in a terminal.
        guide.summary = QStringLiteral("Any assistant that reads Agent Skills (") + skillsProject
            + QStringLiteral("), or connects to an MCP server.");
        guide.steps = {QStringLiteral("Install the skills for every agent it finds on this machine with the command below. "
                                      "Drop --global to install into the current project only."),
                       QStringLiteral("If the assistant can connect to an MCP server, add the connector URL below and sign in "
                                      "to Keldra.")};
        guide.commands = {QStringLiteral("npx skills add orvandel/keldra-skills --global")};
    }
}

// server must be the one make settled on. An unlisted server therefore arrives here as production
// and gets the plugin steps.
void terminalGuide(AssistantGuide& guide, const QString& server, const QString& connector)
{
    const QString production = AssistantGuide::productionServer();
    const bool claude = guide.host == AssistantHost::claudeCode;
    // The published plugin uses production, so another server gets the connector added by its
    // address, and the note says that skills are missing.
    if (server != production) {
        guide.summary = claude ? QStringLiteral("The Keldra connector for Claude Code.") : QStringLiteral("The Keldra connector for Codex.");
        guide.steps = claude ? QStringList{QStringLiteral("Run this in a terminal."),
                                           QStringLiteral("Start Claude Code, run /mcp, and sign in to the Keldra connector.")}
                             : QStringList{QStringLiteral("Run this in a terminal. It opens your browser to sign in to Keldra."),
                                           QStringLiteral("Restart Codex, then start a new conversation and ask it to search Keldra.")};
        // connectorOf in the setup script depends on this word order. Without --url it takes the
        // last two words as name and address, so the address must stay last in the Claude form;
        // with --url it takes the fourth word as the name.
        guide.commands = {claude ? QStringLiteral("claude mcp add --scope user --transport http keldra ") + connector
                                 : QStringLiteral("codex mcp add keldra --url ") + connector};
        guide.note = QStringLiteral("Skills are not included. The published plugin uses ") + production
            + QStringLiteral(", and this app is using ") + server + QStringLiteral(".");
        return;
    }
    if (claude) {
        guide.summary = QStringLiteral("Skills and the Keldra connector for Claude Code.");
        guide.steps = {QStringLiteral("Run these in a terminal. They are safe to run again."),
                       QStringLiteral("Restart Claude Code, and sign in to the Keldra connector when it asks. The skills and "
                                      "the /keldra slash commands appear after the restart."),
                       QStringLiteral("To get newer skills later, run `claude plugin update keldra@keldra` and restart Claude Code.")};
        guide.commands = {QStringLiteral("claude plugin marketplace add orvandel/keldra-skills"),
                          QStringLiteral("claude plugin install keldra@keldra")};
        // The plugin brings the connector with it, so the address make filled in is withdrawn. The
        // Codex guide below keeps its address.
        guide.connectorURL.reset();
        return;
    }
    guide.summary = QStringLiteral("Skills and the Keldra connector for Codex, as one plugin.");
    guide.steps = {QStringLiteral("Run these in a terminal. They are safe to run again. The last one signs in to Keldra in your browser."),
                   QStringLiteral("Restart Codex, then start a new conversation and ask it to search Keldra."),
                   QStringLiteral("To get newer skills later, run `codex plugin marketplace upgrade` and restart Codex.")};
    // Order counts: the marketplace is added before the plugin that comes from it, and the login
    // comes last because it needs the connector the plugin brings.
    guide.commands = {QStringLiteral("codex plugin marketplace add orvandel/keldra-skills"),
                      QStringLiteral("codex plugin add keldra@keldra"), QStringLiteral("codex mcp login keldra")};
    guide.note = QStringLiteral("Needs Codex 0.162.1 or later (run `codex --version`). This copy is for ") + production + QStringLiteral(".");
    // Kept apart from commands, so the setup script, which reads commands alone, does not run this
    // alternative.
    guide.fallback = AssistantGuide::Fallback{
        QStringLiteral("Codex older than 0.162.1"),
        {QStringLiteral("codex mcp add keldra --url ") + connector, QStringLiteral("codex mcp login keldra"),
         QStringLiteral("npx skills add orvandel/keldra-skills --agent codex --global")},
        QStringLiteral("This adds the connector and the skills separately. Update Codex when you can, to install the plugin instead.")};
}

} // namespace

QString AssistantGuide::productionServer()
{
    return server_environment::rawValue(ServerEnvironment::production);
}

std::optional<QString> AssistantGuide::knownServer(const QString& server)
{
    // Drops at most one slash, so S/ matches a listed S while S// does not. The result comes back
    // without that slash, ready for a path to be appended.
    const QString trimmed = server.endsWith(QLatin1Char('/')) ? server.chopped(1) : server;
    for (const ServerEnvironment environment : server_environment::allCases()) {
        if (server_environment::rawValue(environment) == trimmed)
            return trimmed;
    }
    return std::nullopt;
}

AssistantGuide AssistantGuide::make(AssistantHost host, const QString& server)
{
    const std::optional<QString> known = knownServer(server);
    const QString used = known.value_or(productionServer());
    AssistantGuide guide;
    guide.host = host;
    guide.server = used;
    const QString connector = used + QStringLiteral("/api/private/mcp");
    // Set before the writers run, because terminalGuide may clear it again.
    guide.connectorURL = connector;
    if (assistant_host::runsInTerminal(host))
        terminalGuide(guide, used, connector);
    else
        chatGuide(guide);
    // The task calls the sync skill, which the connector-only guides for other servers do not
    // install. An unlisted server passes this test too, having been replaced by production.
    if (used == productionServer())
        guide.morningTask = morningTaskOf(host);
    // Separate from note, because a Codex guide on production already fills note and both can
    // apply at once.
    if (!known)
        guide.apiNotice = QStringLiteral("This app is using a server these steps don't cover, so they are written for ")
            + productionServer() + QStringLiteral(".");
    return guide;
}

} // namespace keldra
