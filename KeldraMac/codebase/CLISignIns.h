#pragma once

#include "auth/Account.h"
#include "codebase/CLITool.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <set>
#include <stop_token>

namespace keldra {

// Which accounts the command line tool is signed in to, and the tool sign-in that may be running.
// Views watch the change signals. Main thread only.
class CLISignIns : public QObject {
    Q_OBJECT

public:
    explicit CLISignIns(std::shared_ptr<CLITool> cli, QObject* parent = nullptr);
    static CLISignIns& shared();

    // None until known.
    const std::optional<std::set<QString>>& accounts() const { return accounts_; }
    const std::optional<QString>& signingIn() const { return signingIn_; }
    const std::optional<QString>& message() const { return message_; }
    bool hasTask() const { return task_ != nullptr; }

    void setAccounts(std::optional<std::set<QString>> accounts);
    void setSigningIn(std::optional<QString> key);
    void setMessage(std::optional<QString> message);
    // Stops the running sign-in, if any, and forgets it; signingIn and message stay as they are.
    void cancelTask();

    CLITool& cli() const { return *cli_; }
    void setCLI(std::shared_ptr<CLITool> cli) { cli_ = std::move(cli); }

    // Asks the tool which accounts it is signed in to; changes nothing when it cannot be found.
    QCoro::Task<void> refresh();
    // Starts the tool's browser sign-in for the account in place of any running one.
    void signIn(const Account& account);

signals:
    void accountsChanged();
    void signingInChanged();
    void messageChanged();

private:
    void finishSignIn(const Account& account, const std::optional<QString>& signedInKey, const QString& failure);

    std::optional<std::set<QString>> accounts_;
    std::optional<QString> signingIn_;
    std::optional<QString> message_;
    std::shared_ptr<std::stop_source> task_;
    std::shared_ptr<CLITool> cli_;
};

} // namespace keldra
