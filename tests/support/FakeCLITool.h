#pragma once

#include "auth/SharedResult.h"
#include "codebase/CLITool.h"

#include <memory>
#include <set>
#include <vector>

namespace keldra::test {

// A command line tool whose answers the test gives: the accounts it reports (or a failing query)
// and, per sign-in, a result the test settles when it wants.
class FakeCLITool final : public CLITool {
public:
    bool isAvailable() const override { return available; }

    QCoro::Task<std::set<QString>> signedInAccounts() override
    {
        ++queries;
        if (queryFails)
            throw std::runtime_error("query failed");
        co_return accounts;
    }

    QCoro::Task<QString> signIn(Account account, std::stop_token) override
    {
        signIns.push_back(account.key);
        auto result = std::make_shared<SharedResult<QString>>();
        pending.push_back(result);
        co_return co_await result->wait();
    }

    bool available = true;
    bool queryFails = false;
    int queries = 0;
    std::set<QString> accounts;
    std::vector<QString> signIns;
    std::vector<std::shared_ptr<SharedResult<QString>>> pending;
};

} // namespace keldra::test
