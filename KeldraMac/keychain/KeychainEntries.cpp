/*
 * Backs keychain access with QtKeychain and hands it over as a table of functions under one C
 * symbol. A caller makes a job for an operation, starts it with a callback, then asks for the
 * result once that callback has run. Jobs travel as plain QObject pointers, so the calling side
 * needs none of the library's types.
 */
#include "platform/KeychainEntries.h"

#include <qt6keychain/keychain.h>

#include <dlfcn.h>

namespace {

using keldra::KeychainOperation;
using keldra::KeychainOutcome;

// Never falls back to storing secrets in plain files.
QObject* makeJob(KeychainOperation operation, const QString& service, const QString& key, const QString& value)
{
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case KeychainOperation::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeychainOperation::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case KeychainOperation::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // A job that deleted itself after finishing could be gone before result() reads its error and
    // text. Whoever asked for the job therefore has to delete it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

void start(QObject* object, std::function<void()> finished)
{
    auto* job = static_cast<QKeychain::Job*>(object);
    // The callback runs directly inside the finished signal, at most once, and the connection ends
    // with the job.
    QObject::connect(
        job, &QKeychain::Job::finished, job, [finished = std::move(finished)](QKeychain::Job*) { finished(); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    job->start();
}

KeychainOutcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainOutcome::done;
    case QKeychain::EntryNotFound:
        return KeychainOutcome::notFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return KeychainOutcome::accessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainOutcome::unavailable;
    default:
        return KeychainOutcome::failed;
    }
}

keldra::KeychainResult result(const QObject* object)
{
    const auto* job = static_cast<const QKeychain::Job*>(object);
    keldra::KeychainResult found{outcomeOf(job->error()), {}};
    // Only a read carries text. For a write or a removal it stays empty, so success is told by the
    // outcome, not by the text.
    if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(job))
        found.text = read->textData();
    return found;
}

// qtkeychain opens libsecret by this name and keeps it open, so the handle is never closed. Bound
// now: the binding then happens on the preparing thread as well.
void prepare()
{
    dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
}

} // namespace

// The library's only exported symbol.
extern "C" __attribute__((visibility("default"))) const keldra::KeychainEntries keldra_keychain_entries{
    makeJob, start, result, prepare};
