#pragma once

#include "sandcell/PreparedRuntime.h"
#include "sandcell/RuntimeLayout.h"
#include "sandcell/RuntimeManifest.h"
#include "sandcell/RuntimePreparing.h"
#include "sandcell/VerifiedDownloader.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace sandcell {

// Downloads, verifies and prepares the notebook runtime on request. state() may be read from any
// thread.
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

    // Why setup cannot go on; what() is the sentence for the user.
    class SetupError : public std::runtime_error {
    public:
        enum class Kind { diskSpace, unsupported };
        static SetupError diskSpace(qint64 needed, qint64 available);
        static SetupError unsupported(QString reason);
        Kind kind() const { return kind_; }
        qint64 needed() const { return needed_; }
        qint64 available() const { return available_; }
        QString description() const;
        bool operator==(const SetupError& other) const;

    private:
        SetupError(Kind kind, const QString& text);
        Kind kind_;
        qint64 needed_ = 0;
        qint64 available_ = 0;
        QString reason_;
    };

    // The free bytes for a folder; callable from any thread.
    using FreeSpace = std::function<qint64(const QString& folder)>;

    // The provisioner of the manifest: unsupported when it does not validate (allowing http
    // kernels when the registry scheme is "http"), ready when the layout holds a prepared runtime
    // of exactly this manifest, else in need of setup. Reads at most one file; lives on the thread
    // that made it, whose event loop runs its attempts.
    static std::shared_ptr<RuntimeProvisioner> make(RuntimeManifest manifest, RuntimeLayout layout,
                                                    std::shared_ptr<RuntimePreparing> preparer,
                                                    VerifiedDownloader downloader, FreeSpace freeSpace,
                                                    QString registryScheme);
    // The free bytes of the volume of the path or its nearest existing ancestor; 0 when unknown.
    static qint64 availableBytes(const QString& path);
    // The bytes allocated to everything below the folder, links not followed; 0 when unreadable.
    static qint64 allocatedBytes(const QString& folder);
    // The sentence of the manifest's validation problem, or none.
    static std::optional<QString> unsupportedReason(const RuntimeManifest& manifest, bool allowHTTP);
    // "checking", "downloading", "verifying", "preparing".
    static QString toRaw(Phase phase);
    static std::optional<Phase> phaseFromRaw(const QString& raw);

    virtual ~RuntimeProvisioner() = default;

    virtual State state() const = 0;
    // Reports the current state before it returns, then every change, on the provisioner's own
    // thread, until the token is given back.
    virtual QUuid observe(std::function<void(State)> callback) = 0;
    // A token never issued, or given back already, changes nothing.
    virtual void stopObserving(const QUuid& token) = 0;
    // Brings the runtime to ready and gives it; throws with a sentence when it cannot.
    virtual QCoro::Task<PreparedRuntime> ensureReady() = 0;
};

} // namespace sandcell
