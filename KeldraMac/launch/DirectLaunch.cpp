/*
 * Runs the storage transition on a worker thread and turns its outcome into the state the launch
 * waits on. prepare() starts the first run and then sleeps until the state is ready; later runs
 * come with a decision or a chosen folder. Each run reads the current legacy folder, and apply()
 * maps what comes back to ready or to a state that needs the user. State changes pass through
 * setState(), whose signal also wakes the waiting launch.
 */
#include "launch/DirectLaunch.h"

#include "auth/LocalWork.h"
#include "core/BundleInfo.h"
#include "core/Defaults.h"
#include "core/TestMode.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QtConcurrent>

namespace keldra {

DirectLaunch& DirectLaunch::shared()
{
    // Made on the first call and owned by the application object, so that object has to exist by
    // then.
    static auto* instance = [] {
        const QString identifier = BundleInfo::shared()
                                       .string(QStringLiteral("CFBundleIdentifier"))
                                       .value_or(QString::fromLatin1(AppStorageRoots::fallbackBundleIdentifier));
        return new DirectLaunch(StorageTransition::legacyLibraryPath(QDir::homePath(), identifier),
                                AppStorageRoots::shared(), identifier, LocalWork::shared(),
                                [](StorageTransition transition, std::optional<bool> keepCurrent) {
                                    return transition.run(keepCurrent);
                                },
                                QCoreApplication::instance());
    }();
    return *instance;
}

DirectLaunch::DirectLaunch(QString legacyLibrary, AppStorageRoots destination, QString bundleIdentifier,
                           LocalWork& work, Runner runner, QObject* parent)
    : QObject(parent), legacyLibrary_(std::move(legacyLibrary)), destination_(std::move(destination)),
      bundleIdentifier_(std::move(bundleIdentifier)), work_(work), runner_(std::move(runner))
{
}

void DirectLaunch::setState(State state, QStringList payload)
{
    // Setting the same state and payload again emits nothing, so listeners are not woken for no
    // change. The payload counts too: a second conflict with other paths is a change.
    if (state == state_ && payload == payload_)
        return;
    state_ = state;
    payload_ = std::move(payload);
    emit stateChanged();
}

bool DirectLaunch::showsTransition() const
{
    // A launch still in preparing shows no transition screen, which is why run() leaves that state
    // alone when the journal is already completed.
    return state_ != State::preparing && state_ != State::ready;
}

QCoro::Task<void> DirectLaunch::prepare()
{
    // Under tests the gate opens at once and no transition runs, because the check below then no
    // longer sees preparing.
    if (isRunningTests())
        setState(State::ready);
    if (state_ == State::preparing)
        co_await run(std::nullopt);
    // Later runs start from the transition screen; the launch waits for the one that opens the gate.
    while (state_ != State::ready)
        co_await qCoro(this, &DirectLaunch::stateChanged);
}

// Both made outside the coroutine: g++ 12 destroys the temporaries of a braced aggregate and the
// captures of a lambda in a co_await expression twice inside one.
StorageTransition DirectLaunch::makeTransition() const
{
    return StorageTransition{legacyLibrary_, destination_, bundleIdentifier_, {&Defaults::shared()}};
}

QFuture<StorageTransition::Outcome> DirectLaunch::startRun(const StorageTransition& transition,
                                                           std::optional<bool> keepCurrent) const
{
    // The worker gets its own copies of the runner, the transition and the decision, so it does
    // not touch this object while the main thread goes on using it.
    return QtConcurrent::run([runner = runner_, transition, keepCurrent] { return runner(transition, keepCurrent); });
}

QCoro::Task<void> DirectLaunch::run(std::optional<bool> keepCurrent)
{
    if (running_)
        co_return;
    running_ = true;
    const StorageTransition transition = makeTransition();
    const std::optional<StorageTransition::Journal> journal = transition.readJournal();
    // Without a journal, or with one that stopped in an earlier phase, there may be data to move
    // and the moving screen appears. A completed journal still leads to a run, but the state stays
    // as it was.
    if (!journal || journal->phase != StorageTransition::Phase::completed)
        setState(State::moving);
    std::shared_ptr<LocalWork::Lease> lease;
    // The lease makes the move count as local work while it runs. When admission is closed the run
    // goes ahead without one, hence the null check afterwards.
    if (!work_.admissionClosed())
        lease = work_.begin(LocalWork::Kind::movingData);
    const StorageTransition::Outcome outcome = co_await startRun(transition, keepCurrent);
    if (lease && lease->owner)
        lease->owner->end(lease);
    // Cleared before the outcome is applied: a listener that answers the state change with another
    // run would otherwise be refused.
    running_ = false;
    apply(outcome);
}

QCoro::Task<void> DirectLaunch::runWithChosenFolder(QString chosenFolder)
{
    // Checked before the folder is replaced, so a refused request leaves the earlier folder in
    // place.
    if (running_)
        co_return;
    legacyLibrary_ = legacyLibrary(chosenFolder);
    co_await run(std::nullopt);
}

QString DirectLaunch::chooseFolderMessage() const
{
    return QStringLiteral("Choose the \u201c") + bundleIdentifier_
        + QStringLiteral("\u201d folder in Library \u25b8 Containers so Keldra can move your data.");
}

QString DirectLaunch::chooseFolderStart() const
{
    // Climbs from the Library folder past Data to the container: "/c/app/Data/Library/" gives
    // "/c/app".
    return QDir::cleanPath(legacyLibrary_ + QStringLiteral("/../.."));
}

QString DirectLaunch::transitionFolder() const
{
    return destination_.applicationSupport + QLatin1String(StorageTransition::folderName);
}

void DirectLaunch::apply(const StorageTransition::Outcome& outcome)
{
    if (const auto* moved = std::get_if<StorageTransition::Moved>(&outcome)) {
        // The report is stored and announced before the gate opens, so whoever is woken by the
        // ready state can already read it.
        if (lastReport_ != moved->report) {
            lastReport_ = moved->report;
            emit lastReportChanged();
        }
        finish();
    } else if (const auto* access = std::get_if<StorageTransition::NeedsAccess>(&outcome)) {
        setState(State::needsAccess, {access->folder});
    } else if (const auto* conflicts = std::get_if<StorageTransition::Conflicts>(&outcome)) {
        setState(State::conflicts, QStringList(conflicts->paths.begin(), conflicts->paths.end()));
    } else if (const auto* failed = std::get_if<StorageTransition::Failed>(&outcome)) {
        setState(State::failed, {failed->message});
    } else {
        finish();
    }
}

void DirectLaunch::finish()
{
    setState(State::ready);
}

QString DirectLaunch::legacyLibrary(const QString& chosenFolder)
{
    // Cleaning drops a trailing slash, so the last part is the folder's own name. The user may
    // pick any of three levels: "/c/app/Data/Library", "/c/app/Data" and "/c/app" all become
    // "/c/app/Data/Library/", with the closing slash.
    const QString folder = QDir::cleanPath(chosenFolder);
    const QStringList parts = folder.split(u'/');
    if (parts.size() >= 2 && parts.last() == QLatin1String("Library") && parts[parts.size() - 2] == QLatin1String("Data"))
        return folder + u'/';
    if (parts.last() == QLatin1String("Data"))
        return folder + QStringLiteral("/Library/");
    return folder + QStringLiteral("/Data/Library/");
}

} // namespace keldra
