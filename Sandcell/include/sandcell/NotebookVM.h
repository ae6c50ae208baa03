#pragma once

#include "sandcell/SessionLaunch.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace sandcell {

// The notebook sandbox a kernel host starts for a session: a bubblewrap sandbox over the folders,
// sockets and environment the host made, with the image's own bridge inside and the kernel channel
// connected to it. Start it on the main thread: the sandbox ends with the thread that started it.
class NotebookVM {
public:
    class StartError : public std::runtime_error {
    public:
        enum class Code { sandboxMissing, sandboxEnded };
        StartError(Code code, const QString& message);
        Code code() const { return code_; }

    private:
        Code code_;
    };

    static constexpr auto interruptGrace = std::chrono::seconds(3);
    static constexpr auto stopGrace = std::chrono::seconds(3);

    NotebookVM() = delete;

    // Why no sandbox can be made on this machine (bubblewrap missing, or no namespaces for this
    // user), or none when it can. Runs bubblewrap once and waits for it.
    static std::optional<QString> sandboxProblem();

    // The host's launcher. The guest's programs ("keldra-kernel-bridge" and the "keldra" module
    // beside it) are the runtime image's own, in its /usr/local/sbin.
    static SessionLaunch::Launcher launcher();
    // Starts the sandbox and connects to its bridge. A failure ends what it started and throws:
    // StartError, or the log's, the sandbox's or the channel's std::system_error (ETIMEDOUT once
    // the boot time-out has passed).
    static QCoro::Task<SessionLaunch::Machine> launch(SessionLaunch::Request request);
};

} // namespace sandcell
