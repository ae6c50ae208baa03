#pragma once

#include "auth/Account.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <set>
#include <stop_token>

namespace keldra {

// How the command line tool inside the program's bundle is located and run.
class CLITool {
public:
    virtual ~CLITool() = default;

    // Whether the tool can be found at all; nothing else is asked of it otherwise.
    virtual bool isAvailable() const = 0;
    // The keys of the accounts the tool is signed in to; throws when the query fails.
    virtual QCoro::Task<std::set<QString>> signedInAccounts() = 0;
    // Runs the tool's browser sign-in for the account and returns the key of the account the tool
    // is signed in to afterwards; throws with the failure. Ends early once `stop` is requested.
    virtual QCoro::Task<QString> signIn(Account account, std::stop_token stop) = 0;

    // The tool shipped with the program.
    static std::shared_ptr<CLITool> bundled();
};

} // namespace keldra
