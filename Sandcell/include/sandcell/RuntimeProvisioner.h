#pragma once

#include "sandcell/PreparedRuntime.h"

#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <functional>
#include <optional>
#include <variant>

namespace sandcell {

// Downloads, verifies and prepares the notebook runtime on request. Thread-safe.
class RuntimeProvisioner {
public:
    struct NeedsSetup {
        qint64 downloadBytes = 0;
        bool operator==(const NeedsSetup&) const = default;
    };
    enum class Phase { checking, downloading, verifying, preparing };
    struct Working {
        Phase phase = Phase::checking;
        qint64 completedBytes = 0;
        qint64 totalBytes = 0;
        bool operator==(const Working&) const = default;
    };
    struct Ready {
        PreparedRuntime runtime;
        bool operator==(const Ready&) const = default;
    };
    struct Failed {
        QString message;
        std::optional<PreparedRuntime> fallback;
        bool operator==(const Failed&) const = default;
    };
    struct Unsupported {
        QString reason;
        bool operator==(const Unsupported&) const = default;
    };
    using State = std::variant<NeedsSetup, Working, Ready, Failed, Unsupported>;

    virtual ~RuntimeProvisioner() = default;

    virtual State state() const = 0;
    // Reports the current state at once, then every change, on the provisioner's own thread, for
    // the life of the provisioner.
    virtual void observe(std::function<void(State)> callback) = 0;
    // Brings the runtime to ready; throws with a sentence when it cannot.
    virtual QCoro::Task<void> ensureReady() = 0;
};

} // namespace sandcell
