#include "Keychain.h"

#include "core/PlatformWords.h"
#include "platform/KeychainEntries.h"
#include "platform/OpenedLibrary.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QObject>

#include <QCoroSignal>

#include <coroutine>
#include <memory>

namespace keldra {

namespace {

// The keychain library of ours, the only code that links qtkeychain, opened with the first job and
// kept open; none where it cannot be opened.
const KeychainEntries* keychainEntries()
{
    static const auto* const entries = static_cast<const KeychainEntries*>(openOwnEntries(
        ownLibraryPath(KELDRA_KEYCHAIN_LIBRARY_FILE), keychainEntriesSymbol,
        QStringLiteral("[Keychain] No keychain can be used: ")));
    return entries;
}

// Jobs are released with deleteLater: the awaiting coroutine resumes inside the job's own
// finished signal, and the job still touches itself after emitting it.
struct LaterDeleter {
    void operator()(QObject* job) const { job->deleteLater(); }
};

// Starts the job and resumes once it has finished, from the event loop rather than inside the
// finished signal: the keychain runs its jobs one at a time and starts the next only after that
// signal returns, so a caller that went on to wait for another keychain job (in a nested event
// loop, as sign-out does while the syncs stop) would wait for nothing. The job lives in the
// awaiting frame, which stays suspended until the resumption.
struct JobFinished {
    const KeychainEntries& entries;
    QObject* job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        entries.start(job, [job = job, waiting] {
            QMetaObject::invokeMethod(job, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

// Runs one job to its end; a missing item comes back as notFound, every other failure throws.
// Without the keychain library no keychain is available.
QCoro::Task<KeychainResult> runJob(KeychainOperation operation, QString service, QString key, QString value = {})
{
    const KeychainEntries* entries = keychainEntries();
    if (!entries)
        throw KeychainError(KeychainError::Code::unavailable);
    std::unique_ptr<QObject, LaterDeleter> job(entries->makeJob(operation, service, key, value));
    co_await JobFinished{*entries, job.get()};
    KeychainResult result = entries->result(job.get());
    switch (result.outcome) {
    case KeychainOutcome::done:
    case KeychainOutcome::notFound:
        co_return result;
    case KeychainOutcome::accessDenied:
        throw KeychainError(KeychainError::Code::accessDenied);
    case KeychainOutcome::unavailable:
        throw KeychainError(KeychainError::Code::unavailable);
    case KeychainOutcome::failed:
        break;
    }
    throw KeychainError(KeychainError::Code::failed);
}

using Attributes = QMap<QString, QString>;

const QString secretsService = QStringLiteral("org.freedesktop.secrets");

// One call on the session bus, awaited; a bus error is the keychain's absence.
QCoro::Task<QDBusMessage> callSecrets(QDBusMessage call)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw KeychainError(KeychainError::Code::unavailable);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    if (!watcher.isFinished()) {
        auto finished = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_await finished;
    }
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw KeychainError(KeychainError::Code::unavailable);
    co_return reply;
}

QList<QDBusObjectPath> pathsIn(const QVariant& argument)
{
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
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

void SecretServiceKeychain::prepare()
{
    if (const KeychainEntries* entries = keychainEntries())
        entries->prepare();
}

QCoro::Task<std::optional<QString>> SecretServiceKeychain::value(QString service, QString key)
{
    KeychainResult result = co_await runJob(KeychainOperation::read, std::move(service), std::move(key));
    if (result.outcome == KeychainOutcome::notFound)
        co_return std::nullopt;
    co_return std::move(result.text);
}

QCoro::Task<void> SecretServiceKeychain::setValue(QString service, QString key, QString value)
{
    co_await runJob(KeychainOperation::write, std::move(service), std::move(key), std::move(value));
}

QCoro::Task<void> SecretServiceKeychain::remove(QString service, QString key)
{
    co_await runJob(KeychainOperation::remove, std::move(service), std::move(key));
}

QCoro::Task<QStringList> SecretServiceKeychain::services(QString prefix)
{
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusMessage search = QDBusMessage::createMethodCall(secretsService, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")}});
    const QDBusMessage found = co_await callSecrets(search);
    if (found.arguments().size() != 2)
        throw KeychainError(KeychainError::Code::failed);
    const QList<QDBusObjectPath> items = pathsIn(found.arguments().at(0)) + pathsIn(found.arguments().at(1));

    QStringList services;
    for (const QDBusObjectPath& item : items) {
        QDBusMessage get = QDBusMessage::createMethodCall(secretsService, item.path(),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Attributes");
        const QDBusMessage reply = co_await callSecrets(get);
        if (reply.arguments().isEmpty())
            continue;
        const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
        const QString service = qdbus_cast<Attributes>(value).value(QStringLiteral("server"));
        if (service.startsWith(prefix) && !services.contains(service))
            services.append(service);
    }
    co_return services;
}

} // namespace keldra
