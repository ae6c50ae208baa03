/*
 * Takes one runtime manifest through planning, download and installation to a PreparedRuntime, and
 * reports State to observers on the way. ensureReady() is the entry point and runAttempt() the
 * coroutine of an attempt; planImages() yields the Plans that download() and prepare() take, and
 * install() builds the result. The outcome goes to the callers held in waiting_.
 */
#pragma once

#include "Waiter.h"
#include "sandcell/RegistryImageFetcher.h"
#include "sandcell/RuntimeProvisioner.h"

#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace sandcell {

// The provisioner of one manifest. Its operations run on the thread that made it, one attempt at a
// time; every caller of ensureReady() while an attempt runs gets that attempt's outcome.
class ManifestProvisioner : public RuntimeProvisioner, public std::enable_shared_from_this<ManifestProvisioner> {
public:
    ManifestProvisioner(RuntimeManifest manifest, RuntimeLayout layout, std::shared_ptr<RuntimePreparing> preparer,
                        VerifiedDownloader downloader, FreeSpace freeSpace, QString registryScheme);

    State state() const override;
    QUuid observe(std::function<void(State)> callback) override;
    void stopObserving(const QUuid& token) override;
    QCoro::Task<PreparedRuntime> ensureReady() override;

private:
    // A prepared runtime, or the error of the attempt.
    using Outcome = std::variant<PreparedRuntime, std::exception_ptr>;
    struct Plans {
        RegistryImageFetcher::Plan python;
        RegistryImageFetcher::Plan init;
        qint64 presentBytes = 0;
        qint64 totalBytes = 0;
    };

    State initialState() const;
    std::optional<PreparedRuntime> preparedRuntime() const;
    void publish(const State& state);
    void publishProgress(qint64 completed, qint64 total);
    // Static, with the shared pointer as a parameter: the coroutine frame holds its own reference,
    // so the provisioner outlives a suspended attempt even when other owners let go.
    static QCoro::Task<void> runAttempt(std::shared_ptr<ManifestProvisioner> self);
    QCoro::Task<PreparedRuntime> provision();
    QCoro::Task<Plans> planImages(const RegistryImageFetcher& fetcher);
    // A coroutine keeps reference parameters as references, so the awaiting caller must hold the
    // fetcher and the plans until the task completes. The same goes for prepare() and
    // planImages().
    QCoro::Task<qint64> download(const RegistryImageFetcher& fetcher, const Plans& plans);
    QCoro::Task<PreparedRuntime> prepare(const Plans& plans, const RegistryImageFetcher& fetcher, qint64 downloaded,
                                         QDateTime started);
    PreparedRuntime install(const QString& attempt, qint64 downloaded, qint64 peak, const QDateTime& started) const;
    VerifiedDownloader::Progress progressHandler(qint64 present, qint64 total);

    const RuntimeManifest manifest_;
    const RuntimeLayout layout_;
    std::shared_ptr<RuntimePreparing> preparer_;
    VerifiedDownloader downloader_;
    FreeSpace freeSpace_;
    QString registryScheme_;
    // Mutable so that const methods such as state() can lock it.
    mutable std::mutex lock_;
    State state_;
    std::map<QUuid, std::function<void(State)>> observers_;
    bool running_ = false;
    std::vector<Waiter<Outcome>> waiting_;
};

} // namespace sandcell
