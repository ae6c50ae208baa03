#pragma once

#include "api/models/PacketRootInfo.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace keldra {

// Finds a checkout's packets root.
class PacketRootResolving {
public:
    virtual ~PacketRootResolving() = default;
    // None when it cannot tell; never throws.
    virtual QCoro::Task<std::optional<PacketRootInfo>> packetRoot(QString checkout) const = 0;
};

// Asks the bundled command-line tool: "packet root --json" in the checkout folder. Its output is
// read as it comes, so a long answer cannot stall it.
class BundledCLIPacketRoot final : public PacketRootResolving {
public:
    // The tool's executable, none when the bundle has none. Callable from any thread.
    using Locate = std::function<std::optional<QString>()>;

    explicit BundledCLIPacketRoot(Locate locate, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                  std::chrono::milliseconds killGrace = std::chrono::seconds(2))
        : locate_(std::move(locate)), timeout_(timeout), killGrace_(killGrace)
    {
    }

    // None at once without the tool; none when it cannot start, exits with a failure or answers
    // something else than a root. A tool still running at the limit is answered none there, asked
    // to stop, killed when it ignores that for the grace period, and reaped.
    QCoro::Task<std::optional<PacketRootInfo>> packetRoot(QString checkout) const override;

private:
    Locate locate_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds killGrace_;
};

} // namespace keldra
