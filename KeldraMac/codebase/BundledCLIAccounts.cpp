/*
 * Runs the bundled command-line tool to list its accounts and sign it in, and reads its JSON
 * replies. The work goes through two replaceable functions, locate and run, which installed()
 * fills with the real tool; accounts and signIn call nothing else to reach it. signIn lists the
 * accounts before and after the login, so it can judge the result by what the tool holds and put
 * the previously active account back. Both are member coroutines, so the object must outlive the
 * tasks they return.
 */
#include "codebase/BundledCLIAccounts.h"

#include "auth/AuthState.h"
#include "codebase/BundledCLI.h"
#include "codebase/ServiceEnvironment.h"
#include "codebase/ToolRun.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>


namespace keldra {

namespace {

using namespace std::chrono_literals;

} // namespace

QProcessEnvironment BundledCLIAccounts::toolEnvironment(const std::map<QString, QString>& parent)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : sanitizedEnvironment(parent))
        environment.insert(name, value);
    // Inserted after the sanitised variables, so this PATH replaces one that came through with
    // them. The configuration folder is then taken straight from the parent, so it arrives even if
    // the sanitising drops it.
    environment.insert(QStringLiteral("PATH"), QString::fromLatin1(toolSearchPath));
    if (const auto config = parent.find(QStringLiteral("KELDRA_CONFIG_DIR")); config != parent.end())
        environment.insert(config->first, config->second);
    return environment;
}

// The parameters are taken by value because the coroutine still needs them after it suspends, when
// a caller's own objects may be gone.
QCoro::Task<std::optional<QByteArray>> BundledCLIAccounts::runTool(QString tool, QStringList arguments,
                                                                  std::chrono::seconds limit,
                                                                  std::map<QString, QString> parentEnvironment,
                                                                  std::stop_token stop)
{
    const bool stoppedBefore = stop.stop_requested();
    auto run = std::make_unique<ToolRun>(tool, arguments, toolEnvironment(parentEnvironment), limit, outputLimit,
                                         terminateGrace);
    std::optional<std::stop_callback<std::function<void()>>> ending;
    if (!stoppedBefore)
        ending.emplace(stop, [tool = run.get()] { tool->endEarly(); });
    // A run that has already ended will not send its signal again, and waiting for it would hang.
    if (!run->ended()) {
        auto done = qCoro(run.get(), &ToolRun::done);
        co_await std::move(done);
    }
    // The callback holds a bare pointer to the run, so it is removed before the run is given up.
    // Its destructor also waits for a callback that is executing on another thread.
    ending.reset();
    std::optional<QByteArray> result = run->result();
    // Its signal is still being delivered: the run goes once the event loop is back.
    run.release()->deleteLater();
    co_return result;
}

BundledCLIAccounts BundledCLIAccounts::installed()
{
    BundledCLIAccounts cli;
    cli.locate = []() -> std::optional<QString> {
        const std::optional<BundledCLI> tool = BundledCLI::locateInstalled();
        return tool ? std::optional(tool->executable) : std::nullopt;
    };
    // A plain function that forwards to runTool, not a coroutine itself. The process environment
    // is read again for each run.
    cli.run = [](QString tool, QStringList arguments, std::chrono::seconds limit, std::stop_token stop) {
        return runTool(std::move(tool), std::move(arguments), limit, processEnvironment(), std::move(stop));
    };
    return cli;
}

// Gives none when the reply lacks the expected shape, but an empty vector for an empty list, so
// callers can tell failure from having no accounts. An entry that is not an object spoils the
// whole reply, whereas an object without a text key is skipped: {"key":"a"} and {"active":true}
// together give one inactive account, a.
std::optional<std::vector<BundledCLIAccounts::CLIAccount>> BundledCLIAccounts::parseAccounts(const QByteArray& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonObject top = document.object();
    if (!document.isObject() || top.value(QStringLiteral("ok")) != QJsonValue(true)
        || !top.value(QStringLiteral("data")).isObject())
        return std::nullopt;
    const QJsonValue list = top.value(QStringLiteral("data")).toObject().value(QStringLiteral("accounts"));
    if (!list.isArray())
        return std::nullopt;
    std::vector<CLIAccount> accounts;
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject account = item.toObject();
        if (account.value(QStringLiteral("key")).isString())
            accounts.push_back({account.value(QStringLiteral("key")).toString(),
                                account.value(QStringLiteral("active")).toBool(false)});
    }
    return accounts;
}

std::optional<QString> BundledCLIAccounts::loginProblem(const QByteArray& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return QStringLiteral("The command line tool gave no answer");
    const QJsonObject top = document.object();
    // Only an explicit false counts as a refusal; signIn checks the accounts afterwards to learn
    // what the login achieved.
    if (top.value(QStringLiteral("ok")) != QJsonValue(false))
        return std::nullopt;
    const QJsonValue message = top.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : QStringLiteral("The command line tool's sign-in failed");
}

std::optional<QString> BundledCLIAccounts::currentAccountKey(const AuthState& auth)
{
    if (!auth.isAuthenticated())
        return std::nullopt;
    const std::optional<Account> active = auth.accountList().activeAccount();
    return active ? std::optional<QString>(active->key) : std::nullopt;
}

QStringList BundledCLIAccounts::packetArguments(const QString& apiBase, const std::optional<QString>& account,
                                                const QStringList& arguments)
{
    // Options for the whole tool go before the subcommand: server S, account k and arguments auth
    // list give --api-base S --account k auth list. An empty account is treated like none.
    QStringList all{QStringLiteral("--api-base"), apiBase};
    if (account && !account->isEmpty())
        all << QStringLiteral("--account") << *account;
    return all + arguments;
}

QCoro::Task<std::optional<std::vector<BundledCLIAccounts::CLIAccount>>> BundledCLIAccounts::accounts(std::stop_token stop) const
{
    // None covers three cases alike: no tool found, no output from the run, and a reply
    // parseAccounts cannot read.
    const std::optional<QString> tool = locate ? locate() : std::nullopt;
    if (!tool)
        co_return std::nullopt;
    auto listing = run(*tool, {QStringLiteral("auth"), QStringLiteral("list")}, 20s, std::move(stop));
    const std::optional<QByteArray> output = co_await std::move(listing);
    if (!output)
        co_return std::nullopt;
    co_return parseAccounts(*output);
}

QCoro::Task<BundledCLIAccounts::SignInOutcome> BundledCLIAccounts::signIn(QString apiBase, QString accountKey, std::stop_token stop) const
{
    const std::optional<QString> tool = locate ? locate() : std::nullopt;
    if (!tool)
        co_return SignInOutcome{SignIn::failed, QStringLiteral("This copy of Keldra has no command line tool")};
    auto before = accounts(stop);
    // Read before the login, so that a change of active account can be undone later. If this
    // listing fails, active stays empty and nothing is switched back.
    const auto earlier = co_await std::move(before);
    std::optional<QString> active;
    for (const CLIAccount& account : earlier.value_or(std::vector<CLIAccount>{}))
        if (account.active && !active)
            active = account.key;
    // Five minutes instead of the 20 seconds of the other calls, because a person has to finish
    // this in the browser.
    auto login = run(*tool, {QStringLiteral("--api-base"), apiBase, QStringLiteral("auth"), QStringLiteral("login")}, 300s, stop);
    const std::optional<QByteArray> output = co_await std::move(login);
    if (!output)
        co_return SignInOutcome{SignIn::failed, QStringLiteral("The command line tool's sign-in did not finish")};
    if (const std::optional<QString> problem = loginProblem(*output))
        co_return SignInOutcome{SignIn::failed, *problem};
    auto after = accounts(stop);
    // A failed listing counts as an empty one, so the outcome is then otherAccount, not failed.
    const std::vector<CLIAccount> now = (co_await std::move(after)).value_or(std::vector<CLIAccount>{});
    const auto holds = [&now](const QString& key) {
        return std::any_of(now.begin(), now.end(), [&key](const CLIAccount& account) { return account.key == key; });
    };
    // With A active and B wanted, a login as B leaves A and B held: the tool is switched back to A
    // and the outcome is signedIn. A login as C also switches back to A but gives otherAccount.
    // Nothing is switched when the wanted account was already active or the earlier one is no
    // longer held.
    if (active && *active != accountKey && holds(*active)) {
        auto switching = run(*tool, {QStringLiteral("auth"), QStringLiteral("switch"), *active}, 20s, stop);
        // The reply is ignored: the outcome rests on the list read before the switch, so a failed
        // switch does not turn a completed sign-in into a failure.
        co_await std::move(switching);
    }
    co_return SignInOutcome{holds(accountKey) ? SignIn::signedIn : SignIn::otherAccount, {}};
}

} // namespace keldra

