/*
 * Holds the tool's known accounts, the key being signed in and a message for the views, and
 * signals changes to them. signIn stops any earlier task, runs the tool in a detached coroutine,
 * hands the result to finishSignIn and then calls refresh. The stop source in task_ is shared with
 * that coroutine, so a replaced sign-in can tell that the state no longer belongs to it.
 */
#include "codebase/CLISignIns.h"

#include "core/Detached.h"
#include "core/Error.h"


namespace keldra {

CLISignIns::CLISignIns(std::shared_ptr<CLITool> cli, QObject* parent)
    : QObject(parent)
    , cli_(std::move(cli))
{
}

CLISignIns& CLISignIns::shared()
{
    // Created on the first call and never deleted, so it stays usable while other static objects
    // are destroyed at exit.
    static CLISignIns* signIns = new CLISignIns(CLITool::bundled());
    return *signIns;
}

void CLISignIns::setAccounts(std::optional<std::set<QString>> accounts)
{
    if (accounts == accounts_)
        return;
    accounts_ = std::move(accounts);
    emit accountsChanged();
}

void CLISignIns::setSigningIn(std::optional<QString> key)
{
    if (key == signingIn_)
        return;
    signingIn_ = std::move(key);
    emit signingInChanged();
}

void CLISignIns::setMessage(std::optional<QString> message)
{
    if (message == message_)
        return;
    message_ = std::move(message);
    emit messageChanged();
}

void CLISignIns::cancelTask()
{
    if (task_)
        task_->request_stop();
    task_.reset();
}

QCoro::Task<void> CLISignIns::refresh()
{
    if (!cli_->isAvailable())
        co_return;
    const Bound bound(this);
    const std::shared_ptr<CLITool> cli = cli_;
    // Starts as none, so a query that gives no answer puts the accounts back to unknown instead of
    // keeping an older list.
    std::optional<std::set<QString>> accounts;
    std::exception_ptr failure;
    co_await bound(keepingFailure(cli->signedInAccounts(), accounts, failure));
    setAccounts(std::move(accounts));
}

void CLISignIns::signIn(const Account& account)
{
    if (!cli_->isAvailable())
        return;
    cancelTask();
    setSigningIn(account.key);
    setMessage(QStringLiteral("Finish signing the command line tool in to %1 in your browser.").arg(account.displayName()));
    // Each sign-in gets its own stop source; the lambda keeps a copy, so cancelTask can drop task_
    // while the coroutine still reads its own.
    task_ = std::make_shared<std::stop_source>();
    detach(
        this,
        [this, cli = cli_, account, stop = task_](Bound bound) -> QCoro::Task<void> {
            std::optional<QString> signedInKey;
            std::exception_ptr failure;
            co_await bound(keepingFailure(cli->signIn(account, stop->get_token()), signedInKey, failure));
            // A stopped sign-in must not reach finishSignIn: by then signingIn_, message_ and
            // task_ may belong to the sign-in that replaced it.
            if (stop->stop_requested())
                co_return;
            finishSignIn(account, signedInKey, describe(failure));
            co_await bound(refresh());
        },
        QStringLiteral("CLISignIns"));
}

void CLISignIns::finishSignIn(const Account& account, const std::optional<QString>& signedInKey, const QString& failure)
{
    const QString name = account.displayName();
    // Three outcomes are told apart here: the key asked for clears the message, another value
    // means another account, and none means the sign-in failed.
    if (signedInKey == account.key)
        setMessage(std::nullopt);
    else if (signedInKey)
        setMessage(QStringLiteral("The command line tool signed in to another account. Sign it in as %1 to push "
                                  "packets as that account.")
                       .arg(name));
    else
        setMessage(QStringLiteral("The command line tool is not signed in to %1: %2").arg(name, failure));
    setSigningIn(std::nullopt);
    task_.reset();
}

} // namespace keldra
