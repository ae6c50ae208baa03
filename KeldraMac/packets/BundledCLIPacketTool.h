#pragma once

#include "packets/PacketPullRequestSearch.h"
#include "packets/PacketPushOutcome.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace keldra {

// What both packet commands of the bundled command-line tool need. Every action may be called
// from any thread.
struct PacketToolSetup {
    // The tool's executable; none when this copy of the program has none.
    std::function<std::optional<QString>()> locate;
    std::function<QString()> apiBase;
    // The account the tool acts for; none or empty adds no "--account".
    std::function<QCoro::Task<std::optional<QString>>()> account;
    // The program's own environment, which the child's is made from.
    std::function<std::map<QString, QString>()> environment;

    // The installed tool, the server in use and this process's environment; no account.
    static PacketToolSetup installed();
};

// "packet push <id>": the reply is the last line of the output that starts with "{". Output is
// taken whole, however long, until the limit ends the run.
class BundledCLIPacketPusher final : public PacketPushing {
public:
    BundledCLIPacketPusher(PacketToolSetup setup, std::chrono::seconds timeout = std::chrono::seconds(60))
        : setup_(std::move(setup)), timeout_(timeout)
    {
    }

    // An id that is empty or reads as an option is refused before anything runs.
    QCoro::Task<PacketPushOutcome> push(QString packetID) override;

private:
    PacketToolSetup setup_;
    std::chrono::seconds timeout_;
};

// "packet prs <id> --refresh|--find|--suggest", with the Codex program in "KELDRA_CODEX_BIN".
class BundledCLIPacketPullRequests final : public PacketPullRequestSearching {
public:
    BundledCLIPacketPullRequests(PacketToolSetup setup, std::function<std::optional<QString>()> codexPath,
                                 std::chrono::seconds timeout = std::chrono::seconds(300))
        : setup_(std::move(setup)), codexPath_(std::move(codexPath)), timeout_(timeout)
    {
    }

    QCoro::Task<PacketPullRequestSearchOutcome> search(QString packetID, PacketPullRequestSearch mode) override;

    // The stored Codex path, then the usual install places: the first executable file.
    static std::optional<QString> defaultCodexPath(const QString& home);

private:
    PacketToolSetup setup_;
    std::function<std::optional<QString>()> codexPath_;
    std::chrono::seconds timeout_;
};

} // namespace keldra
