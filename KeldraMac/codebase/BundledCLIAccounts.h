#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

class QProcessEnvironment;

namespace keldra {

class AuthState;

// Runs the command-line tool's account commands: "auth list", "--api-base <server> auth login"
// (the tool opens the browser itself) and "auth switch <key>". Both seams may be replaced.
struct BundledCLIAccounts {
    struct CLIAccount {
        QString key;
        bool active = false;
        bool operator==(const CLIAccount&) const = default;
    };

    enum class SignIn { signedIn, otherAccount, failed };
    struct SignInOutcome {
        SignIn kind = SignIn::failed;
        QString problem;
        bool operator==(const SignInOutcome&) const = default;
    };

    // A stop asked while the command runs ends it (SIGTERM, then SIGKILL after the grace); one asked
    // before it starts does not.
    using Run = std::function<QCoro::Task<std::optional<QByteArray>>(QString tool, QStringList arguments,
                                                                      std::chrono::seconds limit, std::stop_token stop)>;

    // Output past this is no answer: a tool that floods its output is not waited on to its end.
    static constexpr qsizetype outputLimit = 4 * 1024 * 1024;
    // How long a tool asked to end may take before it is killed.
    static constexpr std::chrono::milliseconds terminateGrace{3000};

    std::function<std::optional<QString>()> locate;
    Run run;

    // The installed tool, run for real.
    static BundledCLIAccounts installed();

    // One command: its standard output as it came, whatever its exit status; none when it could
    // not start, ran past the limit (it is ended: SIGTERM, then SIGKILL after the grace) or wrote
    // more than the output limit. The environment is built from empty: the allowed names, the
    // fixed search path and "KELDRA_CONFIG_DIR" when the program has it.
    // The allowed names of the parent's environment, the fixed search path and "KELDRA_CONFIG_DIR"
    // when the parent has it.
    static QProcessEnvironment toolEnvironment(const std::map<QString, QString>& parent);
    static QCoro::Task<std::optional<QByteArray>> runTool(QString tool, QStringList arguments, std::chrono::seconds limit,
                                                         std::map<QString, QString> parentEnvironment,
                                                         std::stop_token stop = {});

    bool isAvailable() const { return locate && locate().has_value(); }
    QCoro::Task<std::optional<std::vector<CLIAccount>>> accounts(std::stop_token stop = {}) const;
    QCoro::Task<SignInOutcome> signIn(QString apiBase, QString accountKey, std::stop_token stop = {}) const;

    static std::optional<std::vector<CLIAccount>> parseAccounts(const QByteArray& reply);
    static std::optional<QString> loginProblem(const QByteArray& reply);
    // The active account's key while the user is signed in; none otherwise or when no account of
    // the list has the active key.
    static std::optional<QString> currentAccountKey(const AuthState& auth);
    static QStringList packetArguments(const QString& apiBase, const std::optional<QString>& account,
                                       const QStringList& arguments);
};

} // namespace keldra
