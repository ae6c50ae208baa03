#include "codebase/CLITool.h"

#include "core/Error.h"

namespace keldra {

namespace {

class CLIToolMissing final : public Error {
public:
    QString userMessage() const override { return QStringLiteral("The command line tool was not found."); }
};

// No command line tool ships with the program yet, so it is never found.
class BundledCLITool final : public CLITool {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::set<QString>> signedInAccounts() override { throw CLIToolMissing(); }
    QCoro::Task<QString> signIn(Account, std::stop_token) override { throw CLIToolMissing(); }
};

} // namespace

std::shared_ptr<CLITool> CLITool::bundled()
{
    return std::make_shared<BundledCLITool>();
}

} // namespace keldra
