/*
 * Adapts BundledCLIAccounts, which answers with optionals and outcome values, to the CLITool
 * interface, which answers with plain values and exceptions. Both queries await the command's
 * result, throw CLIToolFailure when it failed, and otherwise reduce it to account keys.
 */
#include "codebase/CLITool.h"

#include "codebase/BundledCLIAccounts.h"
#include "core/Error.h"

namespace keldra {

namespace {

class CLIToolFailure final : public Error {
public:
    explicit CLIToolFailure(QString message) : message_(std::move(message)) {}
    QString userMessage() const override { return message_; }

private:
    QString message_;
};

// The tool installed with the program, through its account commands.
class BundledCLITool final : public CLITool {
public:
    explicit BundledCLITool(BundledCLIAccounts cli) : cli_(std::move(cli)) {}

    bool isAvailable() const override { return cli_.isAvailable(); }

    QCoro::Task<std::set<QString>> signedInAccounts() override
    {
        auto listing = cli_.accounts();
        const auto accounts = co_await std::move(listing);
        // No listing is a failure, while an empty listing is a valid answer and gives an empty
        // set, meaning signed in to no account.
        if (!accounts)
            throw CLIToolFailure(QStringLiteral("The command line tool did not list its accounts."));
        std::set<QString> keys;
        for (const BundledCLIAccounts::CLIAccount& account : *accounts)
            keys.insert(account.key);
        co_return keys;
    }

    // A sign-in as somebody else gives no key of the account asked for.
    QCoro::Task<QString> signIn(Account account, std::stop_token stop) override
    {
        auto signing = cli_.signIn(account.server, account.key, std::move(stop));
        const BundledCLIAccounts::SignInOutcome outcome = co_await std::move(signing);
        // Only failed throws. otherAccount comes back as a value, so CLISignIns::finishSignIn can
        // word it differently from a failure, which leaves it no key.
        if (outcome.kind == BundledCLIAccounts::SignIn::failed)
            throw CLIToolFailure(outcome.problem);
        co_return outcome.kind == BundledCLIAccounts::SignIn::signedIn ? account.key : QString();
    }

private:
    BundledCLIAccounts cli_;
};

} // namespace

std::shared_ptr<CLITool> CLITool::bundled()
{
    // Each call builds a separate tool object; CLISignIns::shared asks once and keeps its own.
    return std::make_shared<BundledCLITool>(BundledCLIAccounts::installed());
}

} // namespace keldra
