#pragma once

#include <sandcell/RuntimeLayout.h>
#include <sandcell/RuntimeManifest.h>
#include <sandcell/RuntimeProvisioner.h>

#include <QCoroTask>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace keldra {

// The notebook runtime of a development machine: the version of the manifest, prepared in the
// runtime folder by scripts/dev-runtime; nothing is downloaded. Ready while that version's
// record reads and holds this manifest; unsupported where no sandbox can be made.
class DevelopmentProvisioner : public sandcell::RuntimeProvisioner {
public:
    // Throws std::runtime_error with a sentence when the manifest cannot be read or its bridge
    // speaks another protocol than the kernel host.
    DevelopmentProvisioner(const QString& manifestPath, sandcell::RuntimeLayout layout,
                           std::optional<QString> sandboxProblem);

    State state() const override;
    void observe(std::function<void(State)> callback) override;
    // Looks at the runtime folder again; throws when the runtime is not prepared there.
    QCoro::Task<void> ensureReady() override;

    static inline const QString notPrepared =
        QStringLiteral("The development runtime is not prepared: run scripts/dev-runtime.");

private:
    State look() const;
    void report(const State& state);

    sandcell::RuntimeManifest manifest_;
    sandcell::RuntimeLayout layout_;
    std::optional<QString> sandboxProblem_;
    mutable std::mutex lock_;
    State state_;
    std::vector<std::function<void(State)>> observers_;
};

} // namespace keldra
