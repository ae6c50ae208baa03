#include "Keychain.h"

#include "core/PlatformWords.h"

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <memory>

namespace keldra {

namespace {

// Jobs are released with deleteLater: the awaiting coroutine resumes inside the job's own
// finished signal, and the job still touches itself after emitting it.
struct LaterDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class Job>
using JobPtr = std::unique_ptr<Job, LaterDeleter>;

template <class Job>
JobPtr<Job> makeJob(const QString& service, const QString& key)
{
    JobPtr<Job> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and resumes once it has finished, from the event loop rather than inside the
// finished signal: the keychain runs its jobs one at a time and starts the next only after that
// signal returns, so a caller that went on to wait for another keychain job (in a nested event
// loop, as sign-out does while the syncs stop) would wait for nothing. The job lives in the
// awaiting frame, which stays suspended until the resumption.
struct JobFinished {
    QKeychain::Job* job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QObject::connect(
            job, &QKeychain::Job::finished, job,
            [waiting](QKeychain::Job* finished) {
                QMetaObject::invokeMethod(finished, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
        job->start();
    }
    void await_resume() const noexcept {}
};

void throwIfFailed(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        throw KeychainError(KeychainError::Code::accessDenied);
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw KeychainError(KeychainError::Code::unavailable);
    default:
        throw KeychainError(KeychainError::Code::failed);
    }
}

} // namespace

QString KeychainError::userMessage() const
{
    switch (code_) {
    case Code::accessDenied:
        return PlatformWords::local(QStringLiteral("Access to the keychain was denied."));
    case Code::unavailable:
        return PlatformWords::local(QStringLiteral("No keychain is available. Install and unlock a Secret Service keyring."));
    case Code::failed:
        break;
    }
    return PlatformWords::local(QStringLiteral("The keychain could not complete the operation."));
}

QCoro::Task<std::optional<QString>> SecretServiceKeychain::value(QString service, QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    co_await JobFinished{job.get()};
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    throwIfFailed(*job);
    co_return job->textData();
}

QCoro::Task<void> SecretServiceKeychain::setValue(QString service, QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(value);
    co_await JobFinished{job.get()};
    throwIfFailed(*job);
}

QCoro::Task<void> SecretServiceKeychain::remove(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    co_await JobFinished{job.get()};
    throwIfFailed(*job);
}

} // namespace keldra
