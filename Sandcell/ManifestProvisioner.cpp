/*
 * Takes a runtime from manifest to installed folder: plan the images, check free space, download,
 * prepare in a staging folder, then rename into place together with a record by which later starts
 * recognise it. The phases are published to observers, and ensureReady() lets several callers
 * share one attempt and its outcome. The lock covers the state and the observers; the list of
 * waiters and the running flag have none, so ensureReady() must be called on the thread where
 * attempts run. Downloads may report from other threads, so their progress is posted to the
 * application's thread first.
 */
#include "ManifestProvisioner.h"

#include "sandcell/RuntimeRecordError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <condition_variable>
#include <system_error>
#include <thread>

namespace sandcell {

namespace {

constexpr qint64 maxPreparedRecordBytes = 1 << 20;

// The bytes on disk for the current attempt, added to by downloads on any thread.
struct ByteCounter {
    std::mutex lock;
    qint64 bytes = 0;
};

// Measures the runtime tree once a second on a thread of its own while the preparer runs; the
// largest measurement, and one more at the stop, is the peak.
class PeakSampler {
public:
    explicit PeakSampler(QString folder) : folder_(std::move(folder)) {}

    static std::shared_ptr<PeakSampler> start(QString folder)
    {
        auto sampler = std::make_shared<PeakSampler>(std::move(folder));
        sampler->running_ = true;
        // The thread is detached and its lambda shares ownership of the sampler, so the object
        // outlives the caller's pointer. Only stop() ends the thread, so each start() needs one.
        std::thread([sampler] { sampler->sample(); }).detach();
        return sampler;
    }

    qint64 stop()
    {
        const qint64 last = RuntimeProvisioner::allocatedBytes(folder_);
        const std::lock_guard held(lock_);
        running_ = false;
        peak_ = std::max(peak_, last);
        woken_.notify_all();
        return peak_;
    }

private:
    void sample()
    {
        std::unique_lock held(lock_);
        while (running_) {
            held.unlock();
            const qint64 measured = RuntimeProvisioner::allocatedBytes(folder_);
            held.lock();
            // A measurement that was under way when stop() ran is dropped, since the peak has been
            // settled by then.
            if (running_)
                peak_ = std::max(peak_, measured);
            // The predicate is tested before waiting, so a stop() during the measurement ends the
            // loop without another second's wait.
            woken_.wait_for(held, std::chrono::seconds(1), [this] { return !running_; });
        }
    }

    const QString folder_;
    std::mutex lock_;
    std::condition_variable woken_;
    qint64 peak_ = 0;
    bool running_ = false;
};

QString describeProvisionFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("Python could not be set up.");
    }
}

[[noreturn]] void throwUnaddableSizes()
{
    throw RuntimeManifest::Problem(RuntimeManifest::Problem::Kind::sizes, QString());
}

qint64 addedBytes(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Both a negative size and a sum beyond the range of qint64 end here, so the totals cannot
    // wrap.
    if (b < 0 || __builtin_add_overflow(a, b, &sum))
        throwUnaddableSizes();
    return sum;
}

void makeProvisionFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::system_error(EACCES, std::generic_category(), "A runtime folder cannot be made");
}

bool preparedFilesExist(const QString& folder)
{
    for (const char* name : {"vmlinux", "initfs", "rootfs"}) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    return true;
}

} // namespace

// state_ comes last because initialState() reads manifest_, layout_ and registryScheme_. Members
// are initialised in the order the class declares them, so it must be declared after those three.
ManifestProvisioner::ManifestProvisioner(RuntimeManifest manifest, RuntimeLayout layout,
                                         std::shared_ptr<RuntimePreparing> preparer, VerifiedDownloader downloader,
                                         FreeSpace freeSpace, QString registryScheme)
    : manifest_(std::move(manifest)), layout_(std::move(layout)), preparer_(std::move(preparer)),
      downloader_(std::move(downloader)), freeSpace_(std::move(freeSpace)), registryScheme_(std::move(registryScheme)),
      state_(initialState())
{
}

RuntimeProvisioner::State ManifestProvisioner::initialState() const
{
    if (auto reason = unsupportedReason(manifest_, registryScheme_ == QLatin1String("http")))
        return Unsupported{std::move(*reason)};
    if (auto prepared = preparedRuntime())
        return Ready{std::move(*prepared)};
    return NeedsSetup{manifest_.downloadBytes()};
}

std::optional<PreparedRuntime> ManifestProvisioner::preparedRuntime() const
{
    const QString folder = layout_.version(manifest_.runtimeVersion);
    QFile file(folder + QLatin1Char('/') + PreparedRuntime::recordName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxPreparedRecordBytes)
        return std::nullopt;
    try {
        PreparedRuntime record = PreparedRuntime::decoded(file.readAll());
        // The whole manifest must match, so a changed manifest under the same version number leads
        // to a new setup.
        if (record.manifest != manifest_ || !preparedFilesExist(record.folder))
            return std::nullopt;
        record.folder = folder;
        return record;
    } catch (const RuntimeRecordError&) {
        return std::nullopt;
    }
}

RuntimeProvisioner::State ManifestProvisioner::state() const
{
    const std::lock_guard held(lock_);
    return state_;
}

QUuid ManifestProvisioner::observe(std::function<void(State)> callback)
{
    const QUuid token = QUuid::createUuid();
    {
        const std::lock_guard held(lock_);
        // Registered before the first call, so no change falls between the two; the same state may
        // then arrive twice.
        observers_.emplace(token, callback);
    }
    callback(state());
    return token;
}

void ManifestProvisioner::stopObserving(const QUuid& token)
{
    const std::lock_guard held(lock_);
    observers_.erase(token);
}

void ManifestProvisioner::publish(const State& state)
{
    std::map<QUuid, std::function<void(State)>> observers;
    {
        const std::lock_guard held(lock_);
        state_ = state;
        // Copied so that observers run without the lock and may call state() or stopObserving()
        // themselves. One removed during the round may still get this state.
        observers = observers_;
    }
    for (const auto& [token, observer] : observers)
        observer(state);
}

void ManifestProvisioner::publishProgress(qint64 completed, qint64 total)
{
    const State now = state();
    const auto* working = std::get_if<Working>(&now);
    // Progress is posted and can arrive after the phase has moved on; dropping it keeps the state
    // from falling back to downloading.
    if (working && working->phase == Phase::downloading)
        publish(Working{Phase::downloading, completed, total});
}

QCoro::Task<PreparedRuntime> ManifestProvisioner::ensureReady()
{
    const State now = state();
    if (const auto* ready = std::get_if<Ready>(&now))
        co_return ready->runtime;
    if (const auto* unsupported = std::get_if<Unsupported>(&now))
        throw SetupError::unsupported(unsupported->reason);
    // NeedsSetup and Failed start an attempt, so a call after a failure tries again; during an
    // attempt the caller just joins.
    Waiter<Outcome> outcome;
    // Queued before the attempt starts, because the attempt runs at once and could end before
    // runAttempt() returns.
    waiting_.push_back(outcome);
    if (!running_) {
        running_ = true;
        // Holds the provisioner until the attempt ends; its task ends on its own.
        [[maybe_unused]] auto attempt = runAttempt(shared_from_this());
    }
    const Outcome ended = co_await outcome;
    if (const auto* failure = std::get_if<std::exception_ptr>(&ended))
        std::rethrow_exception(*failure);
    co_return std::get<PreparedRuntime>(ended);
}

QCoro::Task<void> ManifestProvisioner::runAttempt(std::shared_ptr<ManifestProvisioner> self)
{
    Outcome outcome;
    try {
        PreparedRuntime runtime = co_await self->provision();
        self->publish(Ready{runtime});
        outcome = std::move(runtime);
    } catch (...) {
        outcome = std::current_exception();
        self->publish(Failed{describeProvisionFailure(std::get<std::exception_ptr>(outcome)), std::nullopt});
    }
    // Cleared before anyone resumes, and the list is emptied by the exchange, so a waiter that
    // calls ensureReady() again after a failure starts a new attempt and is not resumed with this
    // outcome.
    self->running_ = false;
    for (const Waiter<Outcome>& waiter : std::exchange(self->waiting_, {}))
        waiter.resume(outcome);
}

QCoro::Task<PreparedRuntime> ManifestProvisioner::provision()
{
    const QDateTime started = QDateTime::currentDateTimeUtc();
    publish(Working{Phase::checking, 0, manifest_.downloadBytes()});
    makeProvisionFolder(layout_.root);
    // Clears what an interrupted attempt left. The blobs are kept, so earlier downloads count as
    // present in planImages().
    QDir(layout_.staging()).removeRecursively();
    // Lives in this coroutine's frame, along with the plans, so the references passed to the steps
    // below stay valid while they are awaited.
    const RegistryImageFetcher fetcher(downloader_, layout_.blobs(), registryScheme_);
    const Plans plans = co_await planImages(fetcher);
    const qint64 downloaded = co_await download(fetcher, plans);
    co_return co_await prepare(plans, fetcher, downloaded, started);
}

QCoro::Task<ManifestProvisioner::Plans> ManifestProvisioner::planImages(const RegistryImageFetcher& fetcher)
{
    Plans plans;
    plans.python = co_await fetcher.plan(manifest_.images.kernelPython.reference);
    plans.init = co_await fetcher.plan(manifest_.images.vminit.reference);
    for (const auto* plan : {&plans.python, &plans.init}) {
        for (const auto& blob : plan->blobs) {
            plans.totalBytes = addedBytes(plans.totalBytes, blob.size);
            // mid(7) drops the "sha256:" prefix, leaving the hash that names the file. Only
            // existence is tested here.
            if (QFileInfo::exists(layout_.blobs() + QStringLiteral("/sha256/") + blob.digest.mid(7)))
                plans.presentBytes = addedBytes(plans.presentBytes, blob.size);
        }
    }
    plans.totalBytes = addedBytes(plans.totalBytes, manifest_.kernel.size);
    if (QFileInfo::exists(layout_.kernel(manifest_.kernel.sha256)))
        plans.presentBytes = addedBytes(plans.presentBytes, manifest_.kernel.size);
    // Bytes already on disk need no more room: with 1000 required and 300 present, 700 free is
    // enough and 699 is refused.
    const qint64 needed = manifest_.requiredFreeBytes() - plans.presentBytes;
    const qint64 available = freeSpace_(layout_.root);
    if (available < needed)
        throw SetupError::diskSpace(needed, available);
    co_return plans;
}

VerifiedDownloader::Progress ManifestProvisioner::progressHandler(qint64 present, qint64 total)
{
    // Copies of the handler share this counter. With 300 present, a first delta of 200 reports 500
    // of the total.
    auto counter = std::make_shared<ByteCounter>();
    counter->bytes = present;
    // Weak, so a posted update neither keeps the provisioner alive nor touches one that is gone.
    const std::weak_ptr<ManifestProvisioner> weak = weak_from_this();
    return [counter, weak, total](qint64 delta) {
        qint64 value = 0;
        {
            const std::lock_guard held(counter->lock);
            counter->bytes += delta;
            value = counter->bytes;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, value, total] {
                if (const auto self = weak.lock())
                    self->publishProgress(value, total);
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<qint64> ManifestProvisioner::download(const RegistryImageFetcher& fetcher, const Plans& plans)
{
    qint64 received = 0;
    const VerifiedDownloader::Progress counted = progressHandler(plans.presentBytes, plans.totalBytes);
    // received counts this attempt's bytes for the record, while counted starts from what was
    // present. The reference stays valid because each fetch is awaited before this frame ends.
    const VerifiedDownloader::Progress progress = [&received, counted](qint64 delta) {
        received += delta;
        counted(delta);
    };
    publish(Working{Phase::downloading, plans.presentBytes, plans.totalBytes});
    co_await downloader_.fetch(manifest_.kernel.url.url(), layout_.kernel(manifest_.kernel.sha256), manifest_.kernel.sha256,
                               manifest_.kernel.size, {}, progress);
    co_await fetcher.fetch(plans.python, progress);
    co_await fetcher.fetch(plans.init, progress);
    publish(Working{Phase::verifying, plans.totalBytes, plans.totalBytes});
    co_return received;
}

QCoro::Task<PreparedRuntime> ManifestProvisioner::prepare(const Plans& plans, const RegistryImageFetcher& fetcher,
                                                          qint64 downloaded, QDateTime started)
{
    const QString attempt = layout_.staging() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    makeProvisionFolder(attempt + QStringLiteral("/runtime"));
    PreparedRuntime names;
    names.manifest = manifest_;
    fetcher.writeLayout(plans.python, names.imageName(), attempt + QStringLiteral("/layout-python"));
    fetcher.writeLayout(plans.init, names.initImageName(), attempt + QStringLiteral("/layout-init"));
    publish(Working{Phase::preparing, plans.totalBytes, plans.totalBytes});
    const auto sampler = PeakSampler::start(layout_.root);
    try {
        co_await preparer_->prepare(manifest_, attempt + QStringLiteral("/layout-python"),
                                    attempt + QStringLiteral("/layout-init"), layout_.kernel(manifest_.kernel.sha256),
                                    attempt + QStringLiteral("/runtime"), names.imageName(), names.initImageName());
    } catch (...) {
        // Without this the sampling thread would go on for good. The blobs stay for the next
        // attempt.
        sampler->stop();
        QDir(attempt).removeRecursively();
        throw;
    }
    // The arguments are evaluated first, so the peak is final before install() deletes anything.
    co_return install(attempt, downloaded, sampler->stop(), started);
}

PreparedRuntime ManifestProvisioner::install(const QString& attempt, qint64 downloaded, qint64 peak,
                                             const QDateTime& started) const
{
    QDir(attempt + QStringLiteral("/layout-python")).removeRecursively();
    QDir(attempt + QStringLiteral("/layout-init")).removeRecursively();
    const QString runtimeFolder = attempt + QStringLiteral("/runtime");
    const QString versionFolder = layout_.version(manifest_.runtimeVersion);
    const QDateTime preparedAt = QDateTime::currentDateTimeUtc();
    // Names the final folder while the files are still in staging, since the rename carries the
    // record along. The size is taken before the record is written and leaves it out; 1500 ms
    // becomes 1.5.
    PreparedRuntime record{manifest_,
                           versionFolder,
                           preparedAt,
                           downloaded,
                           peak,
                           allocatedBytes(runtimeFolder),
                           static_cast<double>(started.msecsTo(preparedAt)) / 1000};
    QFile file(runtimeFolder + QLatin1Char('/') + PreparedRuntime::recordName);
    const QByteArray encoded = record.encoded();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encoded) != encoded.size())
        throw std::system_error(EIO, std::generic_category(), "The prepared runtime's record cannot be written");
    file.close();
    makeProvisionFolder(QFileInfo(versionFolder).path());
    // A rename does not replace a folder that holds files, so the old version goes first. From
    // here until the rename no record is in place, so an interruption reads as not set up at the
    // next start.
    QDir(versionFolder).removeRecursively();
    if (!QDir().rename(runtimeFolder, versionFolder))
        throw std::system_error(EIO, std::generic_category(), "The prepared runtime cannot take its place");
    QDir(attempt).removeRecursively();
    // Deleted only once the runtime is in place, so a failure before this spares the next attempt
    // the downloads.
    QDir(layout_.blobs()).removeRecursively();
    return record;
}

std::shared_ptr<RuntimeProvisioner> RuntimeProvisioner::make(RuntimeManifest manifest, RuntimeLayout layout,
                                                             std::shared_ptr<RuntimePreparing> preparer,
                                                             VerifiedDownloader downloader, FreeSpace freeSpace,
                                                             QString registryScheme)
{
    // Must be owned by a shared pointer from the start: shared_from_this() and weak_from_this()
    // depend on it.
    return std::make_shared<ManifestProvisioner>(std::move(manifest), std::move(layout), std::move(preparer),
                                                 std::move(downloader), std::move(freeSpace),
                                                 std::move(registryScheme));
}

} // namespace sandcell
