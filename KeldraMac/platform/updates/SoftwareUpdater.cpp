/*
 * Checks a signed update feed, offers the newest suitable version, downloads and unpacks it, and
 * switches to it at once or at quit. A check, started by the timer or the user, runs as one cycle
 * that ends in finish, which schedules the next. An update the user chooses is prepared and then
 * installed, while an automatic download is prepared inside its cycle and left for quitting.
 * canCheck_ keeps cycles from overlapping, installing_ marks a chosen update in progress, and
 * preparing_ lets one preparation run at a time. start must succeed first, since checks and
 * scheduling do nothing before it.
 */
#include "platform/updates/SoftwareUpdater.h"

#include "core/Defaults.h"
#include "core/Detached.h"
#include "platform/ReplyFinished.h"
#include "platform/updates/UpdateArchive.h"
#include "platform/updates/UpdateFeed.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>

namespace keldra {

Q_LOGGING_CATEGORY(lcUpdates, "keldra.updates")

namespace {

constexpr qint64 feedLimit = 4 * 1024 * 1024;
constexpr qint64 signatureLimit = 1024;
constexpr std::chrono::milliseconds transferTimeout{60'000};

// The awaiting coroutine resumes inside the reply's own signal: it is released on a later turn.
struct LaterDeleter {
    void operator()(NetworkReply* reply) const { reply->deleteLater(); }
};

NetworkRequest request(const QUrl& url)
{
    return NetworkRequest{.url = url, .transferTimeout = transferTimeout, .namedAuthorities = true};
}

UpdateError unreachable(const QUrl& url)
{
    return UpdateError(UpdateError::feedUnreachable,
                       QStringLiteral("Keldra could not reach ") + url.host() + QStringLiteral("."));
}

// A file's name at the start of a sentence.
QString fileSentence(const QString& name, const QString& rest)
{
    // "the update feed" with " is missing." becomes "The update feed is missing."
    return name.left(1).toUpper() + name.mid(1) + rest;
}

// The host answered, but not with the file: the failure says which of the feed's files it was.
UpdateError unanswered(const QString& name, int status, int missingCode)
{
    // 404 and 410 say the file is not there, so the caller's own code applies: a missing signature
    // is reported as an invalid one. Another status, such as 503, counts as an unreachable feed.
    if (status == 404 || status == 410)
        return UpdateError(missingCode, fileSentence(name, QStringLiteral(" is missing.")));
    return UpdateError(UpdateError::feedUnreachable,
                       fileSentence(name, QStringLiteral(" could not be read: the server answered HTTP %1.").arg(status)));
}

} // namespace

SoftwareUpdater::SoftwareUpdater(Configuration configuration, SoftwareUpdaterDelegate& delegate,
                                 UpdateUserDriver& driver, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), delegate_(delegate), driver_(driver)
{
    scheduled_.setSingleShot(true);
    connect(&scheduled_, &QTimer::timeout, this, [this] {
        // A check that falls due during a cycle or an install is skipped; the end of that work
        // sets the timer again.
        if (!canCheck_)
            return;
        detach(this, [this](Bound owned) { return cycle(owned, false); }, QStringLiteral("update check"));
    });
}

SoftwareUpdater::~SoftwareUpdater() = default;

// Throws before started_ is set, so with a bad configuration the updater stays off and schedules
// nothing.
void SoftwareUpdater::start()
{
    if (configuration_.publicKey.size() != 32)
        throw UpdateError(UpdateError::feedSignatureInvalid, QStringLiteral("The update key is not valid."));
    if (configuration_.feedURL.scheme() != u"https" || configuration_.feedURL.host().isEmpty())
        throw UpdateError(UpdateError::feedUnreachable, QStringLiteral("The update feed is not an https address."));
    if (!configuration_.defaults)
        throw UpdateError(UpdateError::feedUnreachable, QStringLiteral("The update settings are missing."));
    started_ = true;
    setCanCheck(true);
    schedule();
}

void SoftwareUpdater::checkForUpdates()
{
    if (!canCheck_)
        return;
    // This check takes the place of the scheduled one, and finish sets the timer anew.
    scheduled_.stop();
    detach(this, [this](Bound owned) { return cycle(owned, true); }, QStringLiteral("update check"));
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    // A setting never stored counts as on; for automatic downloads below it counts as off.
    return configuration_.defaults && configuration_.defaults->optionalBool(QLatin1String(automaticallyChecksKey)).value_or(true);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    configuration_.defaults->setBool(QLatin1String(automaticallyChecksKey), on);
    // Applied at once: turning checks off stops the timer, and turning them on counts from the
    // last check.
    schedule();
}

bool SoftwareUpdater::automaticallyDownloadsUpdates() const
{
    return configuration_.defaults
        && configuration_.defaults->optionalBool(QLatin1String(automaticallyDownloadsKey)).value_or(false);
}

void SoftwareUpdater::setAutomaticallyDownloadsUpdates(bool on)
{
    configuration_.defaults->setBool(QLatin1String(automaticallyDownloadsKey), on);
}

std::optional<QDateTime> SoftwareUpdater::lastUpdateCheckDate() const
{
    const auto seconds = configuration_.defaults ? configuration_.defaults->optionalDouble(QLatin1String(lastCheckKey))
                                                 : std::nullopt;
    if (!seconds)
        return std::nullopt;
    // Stored as seconds with a fraction, as cycle writes it, and turned back into milliseconds.
    return QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000));
}

// Passes over the time since the last check: with automatic checks on, the next one comes a second
// from now.
void SoftwareUpdater::resetUpdateCycleAfterShortDelay()
{
    if (!started_)
        return;
    scheduled_.stop();
    if (automaticallyChecksForUpdates()) {
        delegate_.willScheduleCheck(1);
        scheduled_.start(1000);
    }
}

void SoftwareUpdater::schedule()
{
    if (!started_)
        return;
    scheduled_.stop();
    if (!automaticallyChecksForUpdates()) {
        delegate_.willNotScheduleChecks();
        return;
    }
    const auto last = lastUpdateCheckDate();
    // Without a stored date the whole interval counts as passed, so the check is due at once. Were
    // the interval 1000 seconds, a check 300 seconds ago would leave 700, and one 1500 seconds ago
    // 0. A date 200 seconds ahead, after a clock change, would give 1200, which is cut to 1000.
    const qint64 since = last ? last->secsTo(QDateTime::currentDateTimeUtc()) : checkInterval;
    const qint64 delay = std::clamp<qint64>(checkInterval - since, 0, checkInterval);
    delegate_.willScheduleCheck(double(delay));
    scheduled_.start(std::chrono::seconds(delay));
}

void SoftwareUpdater::setCanCheck(bool canCheck)
{
    if (canCheck_ == canCheck)
        return;
    canCheck_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

// Every cycle ends here, with an error or without. An update that the user chose during the cycle
// keeps checks closed, and prepareChosen opens them when it is done.
void SoftwareUpdater::finish(std::optional<UpdateError> error)
{
    if (error)
        delegate_.didAbort(*error);
    delegate_.didFinishCycle(error);
    setCanCheck(!installing_);
    schedule();
}

QCoro::Task<void> SoftwareUpdater::cycle(Bound owned, bool userInitiated)
{
    // Closed before the first wait, so that neither the timer nor the user can start a second
    // cycle.
    setCanCheck(false);
    // Written at the start, so a failed check counts too and the next one waits the full interval.
    configuration_.defaults->setDouble(QLatin1String(lastCheckKey),
                                       double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    std::optional<UpdateItem> found;
    try {
        const QByteArray feed = co_await owned(
            fetch(configuration_.feedURL, feedLimit, QStringLiteral("the update feed"), UpdateError::feedUnreachable));
        QUrl signatureURL = configuration_.feedURL;
        // The suffix goes on the path and not on the whole address, so a query in the feed's URL
        // stays behind it.
        signatureURL.setPath(signatureURL.path() + QLatin1String(update_feed::signatureSuffix));
        const QByteArray signature = co_await owned(fetch(signatureURL, signatureLimit,
                                                          QStringLiteral("the update feed's signature"),
                                                          UpdateError::feedSignatureInvalid));
        const auto items = update_feed::verifiedItems(feed, signature, configuration_.publicKey);
        found = update_feed::newest(items, configuration_.runningVersion, delegate_.allowedChannels());
        if (!found) {
            delegate_.didNotFindUpdate();
            if (userInitiated)
                driver_.showUpToDate();
            // Finding nothing ends the cycle by the same path as a failure. The handler shows no
            // error window for this code, since a user who asked has already been told.
            throw UpdateError(UpdateError::noUpdateFound, QStringLiteral("Keldra is up to date."));
        }
        delegate_.didFindValidUpdate(*found);
        // Awaited within the cycle, so checks stay closed until the background download ends. Its
        // failure does not come back here as an UpdateError, because prepareOnce handles it.
        if (!userInitiated && automaticallyDownloadsUpdates() && configuration_.installation && !installing_)
            co_await owned(prepare(owned, *found, false));
    } catch (const UpdateError& error) {
        // An automatic check fails without a window; only the delegate hears of it.
        if (userInitiated && error.code() != UpdateError::noUpdateFound)
            driver_.showUpdateError(error);
        finish(error);
        co_return;
    }
    // The user chose an update meanwhile: this check's window would take its download's place.
    if (installing_) {
        finish(std::nullopt);
        co_return;
    }
    // A version already unpacked for quitting is not offered again. If its preparation failed,
    // pendingAtQuit_ does not hold it and the window offers it after all.
    if (!pendingAtQuit_ || pendingAtQuit_->version != found->version) {
        delegate_.willShowUpdate(*found);
        // The window's answer can come after this coroutine has ended, so the callback carries its
        // own copy of the item.
        driver_.showUpdateFound(*found, [this, item = *found](bool installNow) {
            delegate_.didDismissUpdate();
            if (installNow)
                detach(this, [this, item](Bound owned) { return prepareChosen(owned, item); },
                       QStringLiteral("update install"));
        });
    }
    finish(std::nullopt);
}

QCoro::Task<void> SoftwareUpdater::prepareChosen(Bound owned, UpdateItem item)
{
    // A check started meanwhile would show its result in the place of the download's window, and
    // closing that window cancels the download.
    installing_ = true;
    setCanCheck(false);
    co_await owned(prepare(owned, item, true));
    installing_ = false;
    setCanCheck(true);
    // A scheduled check that fell due meanwhile was skipped.
    if (!scheduled_.isActive() && automaticallyChecksForUpdates())
        schedule();
}

QCoro::Task<void> SoftwareUpdater::preparationsEnded()
{
    // A loop, because one signal can wake several waiters and the first to resume may have started
    // another preparation.
    while (preparing_)
        co_await qCoro(this, &SoftwareUpdater::preparationEnded);
}

QCoro::Task<void> SoftwareUpdater::prepare(Bound owned, UpdateItem item, bool installNow)
{
    auto waiting = preparationsEnded();
    co_await owned(std::move(waiting));
    // A background preparation of this very update has just unpacked it: it only needs installing.
    if (installNow && pendingAtQuit_ && pendingAtQuit_->version == item.version) {
        // When the delegate returns true, installing is left to the callback it was given.
        if (!delegate_.shouldPostponeRelaunch(item, [this, item] { install(item); }))
            install(item);
        co_return;
    }
    preparing_ = true;
    auto preparing = prepareOnce(owned, item, installNow);
    // prepareOnce deals with UpdateError itself, so an ordinary failure still reaches the lines
    // that clear the flag and wake the waiters.
    co_await owned(std::move(preparing));
    preparing_ = false;
    emit preparationEnded();
}

QCoro::Task<void> SoftwareUpdater::prepareOnce(Bound owned, UpdateItem item, bool installNow)
{
    try {
        if (!configuration_.installation)
            throw UpdateError(UpdateError::notInstalled,
                              QStringLiteral("This copy of Keldra is not installed where it can update itself."));
        const QString archive = co_await owned(download(item, installNow));
        if (installNow)
            driver_.showExtracting();
        co_await owned(unpack(archive, item, configuration_.installation->versionFolder(item.versionText),
                              configuration_.publicKey));
    } catch (const UpdateError& error) {
        // The progress window closes before an error window opens. A canceled download stops after
        // that, with no error shown and no abort reported.
        if (installNow)
            driver_.dismissProgress();
        if (error.code() == UpdateError::downloadCanceled)
            co_return;
        if (installNow)
            driver_.showUpdateError(error);
        delegate_.didAbort(error);
        co_return;
    }
    if (installNow)
        driver_.dismissProgress();
    if (!installNow) {
        // Nothing is switched yet: installPendingAtQuit does that, or install if the user chooses
        // this version first.
        pendingAtQuit_ = item;
        delegate_.willInstallOnQuit(item);
        co_return;
    }
    if (!delegate_.shouldPostponeRelaunch(item, [this, item] { install(item); }))
        install(item);
}

QCoro::Task<void> SoftwareUpdater::unpack(QString archive, UpdateItem item, QString folder, QByteArray publicKey)
{
    // Checking and unpacking a large archive takes seconds: off the main thread, so the progress
    // window stays drawn.
    QFuture<std::optional<UpdateError>> unpacking = QtConcurrent::run([=]() -> std::optional<UpdateError> {
        try {
            // Clears what an earlier, unfinished attempt left, so that old and new files do not
            // mix.
            QDir(folder).removeRecursively();
            update_archive::verifyAndUnpack(archive, item, publicKey, folder);
            // Reached only when checking and unpacking succeeded; after a failure the archive
            // stays until a later download of that version overwrites it.
            QFile::remove(archive);
        } catch (const UpdateError& error) {
            // The error crosses the threads as the future's value, and the awaiting coroutine
            // throws it again.
            return error;
        }
        return std::nullopt;
    });
    const std::optional<UpdateError> failure = co_await unpacking;
    if (failure)
        throw *failure;
}

// Makes the version current before starting it and quitting. If the switch fails, the running
// program carries on and the error is shown.
void SoftwareUpdater::install(const UpdateItem& item)
{
    try {
        configuration_.installation->makeCurrent(item.versionText);
    } catch (const UpdateError& error) {
        driver_.showUpdateError(error);
        delegate_.didAbort(error);
        return;
    }
    // Cleared before quitting, or installPendingAtQuit could switch again, perhaps to an earlier
    // version than the one just chosen.
    pendingAtQuit_.reset();
    // A failed start does not stop the quit, since the new version is already the current one.
    if (!configuration_.installation->relaunch(item.versionText, {}))
        qCWarning(lcUpdates) << "[Updates] the new version did not start; it runs at the next start";
    if (configuration_.quit)
        configuration_.quit();
}

// Puts a background update in place without starting it. A failure is only logged, and the update
// stays pending.
void SoftwareUpdater::installPendingAtQuit()
{
    if (!pendingAtQuit_ || !configuration_.installation)
        return;
    try {
        configuration_.installation->makeCurrent(pendingAtQuit_->versionText);
        pendingAtQuit_.reset();
    } catch (const UpdateError& error) {
        qCWarning(lcUpdates).noquote() << "[Updates] the update was not put in place:" << error.localizedDescription();
    }
}

NetworkClient& SoftwareUpdater::client()
{
    // Made on first use and then shared by the feed, signature and archive transfers.
    if (!network_)
        network_ = makeNetworkClient();
    return *network_;
}

QCoro::Task<QByteArray> SoftwareUpdater::fetch(QUrl url, qint64 limit, QString name, int missingCode)
{
    const std::unique_ptr<NetworkReply, LaterDeleter> reply(new NetworkReply(client().start(request(url))));
    co_await untilFinished(reply.get());
    Transfer& transfer = reply->transfer();
    const std::optional<int> status = transfer.statusCode();
    // An HTTP status error passes this test because the server did answer; the next one turns the
    // status into a clearer message.
    if (!status || (transfer.error() != TransferError::none && transfer.error() != TransferError::httpStatus))
        throw unreachable(url);
    if (*status != 200)
        throw unanswered(name, *status, missingCode);
    // One byte past the limit is enough to tell a full file from one too long: with a limit of
    // 1024, a body of 1025 bytes is refused.
    const QByteArray body = transfer.read(limit + 1);
    if (body.size() > limit)
        throw UpdateError(UpdateError::feedMalformed, fileSentence(name, QStringLiteral(" is too large.")));
    co_return body;
}

QCoro::Task<QString> SoftwareUpdater::download(UpdateItem item, bool shown)
{
    QDir().mkpath(configuration_.downloadFolder);
    const QString path = QDir(configuration_.downloadFolder).filePath(QStringLiteral("keldra-%1.tar.xz").arg(item.version));
    auto file = std::make_shared<QFile>(path);
    // Opening truncates, so a download starts from nothing and does not resume an earlier part.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateError(UpdateError::downloadFailed, QStringLiteral("The update could not be saved."));
    const std::unique_ptr<NetworkReply, LaterDeleter> reply(new NetworkReply(client().start(request(item.archiveURL))));
    bool tooLong = false;
    // Shared with the window's cancel callback, which may be called after this coroutine and its
    // reply are gone; the guarded pointer covers the reply.
    auto canceled = std::make_shared<bool>(false);
    if (shown) {
        driver_.showDownloadStarted(item, [replyGuard = QPointer<NetworkReply>(reply.get()), canceled] {
            *canceled = true;
            if (replyGuard)
                replyGuard->transfer().abort();
        });
    }
    // Written as it arrives, and cut off past the length the signed feed gives.
    connect(reply.get(), &NetworkReply::readyRead, reply.get(), [this, &reply, file, &tooLong, &item, shown] {
        const QByteArray piece = reply->transfer().readAll();
        // With a length of 1000 and 900 bytes on file, a piece of 200 stops the transfer and is
        // not written.
        if (file->size() + piece.size() > item.archiveLength) {
            tooLong = true;
            reply->transfer().abort();
            return;
        }
        file->write(piece);
        if (shown)
            driver_.showDownloadProgress(file->size(), item.archiveLength);
    });
    co_await untilFinished(reply.get());
    file->write(reply->transfer().readAll());
    file->close();
    // Canceling and cutting off both abort the transfer, which then reports an error of its own,
    // so these causes are tested before the general failure.
    if (*canceled) {
        QFile::remove(path);
        throw UpdateError(UpdateError::downloadCanceled, QStringLiteral("The update was canceled."));
    }
    if (tooLong)
        throw UpdateError(UpdateError::archiveLengthWrong,
                          QStringLiteral("The downloaded update is not the size the feed gives."));
    if (reply->transfer().error() != TransferError::none || reply->transfer().statusCode() != 200)
        throw UpdateError(UpdateError::downloadFailed, QStringLiteral("The update could not be downloaded."));
    co_return path;
}

} // namespace keldra
