/*
 * A repeating timer reads the current recording's silence and running time and turns them into a
 * warning, the withdrawal of one, or an automatic stop. A watch supplies both readings and the
 * callbacks; it stays in place until an automatic stop has ended or the owner cancels. The warning
 * now shown is remembered, so later ticks don't post it again. Button presses come back through
 * the categories registered when watching starts, and are passed on to the watch's callbacks.
 */
#include "recording/RecordingSilenceAlert.h"

#include "core/Detached.h"
#include "logging/RemoteLog.h"
#include "providers/PushRegistration.h"

#include <QPointer>

#include <cmath>

namespace keldra {

namespace {

const QString stopAction = QStringLiteral("STOP_RECORDING");
const QString keepAction = QStringLiteral("KEEP_RECORDING");

void logRecording(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields)
{
    // Logging waits for the next turn of the event loop, so the fields are captured by value. The
    // log is looked up only then; with none current, the entry is dropped.
    QTimer::singleShot(0, [level, message, fields] {
        if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
            log->logFields(level, message, QStringLiteral("Recording"), fields);
    });
}

} // namespace

QString RecordingSilenceAlert::toRaw(Warning warning)
{
    return warning == Warning::noSpeech ? QStringLiteral("noSpeech") : QStringLiteral("timeLimit");
}

// Inverse of toRaw(): both must change together. The match is case-sensitive, and an unknown
// string gives an empty result.
std::optional<RecordingSilenceAlert::Warning> RecordingSilenceAlert::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("noSpeech"))
        return Warning::noSpeech;
    if (raw == QLatin1String("timeLimit"))
        return Warning::timeLimit;
    return std::nullopt;
}

RecordingSilenceAlert::RecordingSilenceAlert(UserNotificationCenter& center, QObject* parent)
    : QObject(parent), center_(center)
{
    timer_.setInterval(checkIntervalSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        detach(this, [this](Bound) -> QCoro::Task<void> { co_await check(); }, QStringLiteral("RecordingSilenceAlert"));
    });
}

UserNotificationCenter::Category RecordingSilenceAlert::category(Warning warning)
{
    if (warning == Warning::noSpeech) {
        return {QStringLiteral("RECORDING_NO_SPEECH"),
                {{keepAction, QStringLiteral("Keep Recording")}, {stopAction, QStringLiteral("Stop Now")}}};
    }
    return {QStringLiteral("RECORDING_TIME_LIMIT"), {{stopAction, QStringLiteral("Stop Now")}}};
}

// The times in these texts are fixed words, not computed from the thresholds check() uses, so a
// changed threshold needs a changed text. Both warnings share one request identifier, which lets
// withdraw() remove either.
UserNotificationCenter::Request RecordingSilenceAlert::request(Warning warning)
{
    const QString categoryIdentifier = category(warning).identifier;
    if (warning == Warning::noSpeech) {
        return {QString::fromLatin1(requestIdentifier), categoryIdentifier, QStringLiteral("No speech detected"),
                QStringLiteral("This recording will stop in 5 minutes."), true};
    }
    return {QString::fromLatin1(requestIdentifier), categoryIdentifier, QStringLiteral("Recording limit"),
            QStringLiteral("This recording has run for almost 4 hours and will stop in 5 minutes."), true};
}

void RecordingSilenceAlert::watch(Watch watch)
{
    // With nothing remembered as posted, the new recording's first check can post either warning.
    posted_.reset();
    watch_ = std::move(watch);
    registerCategories();
    // In place of asking leave to notify: whether the warnings' choices can be offered on them.
    center_.askCapabilities();
    timer_.start();
}

void RecordingSilenceAlert::registerCategories()
{
    PushRegistration& registration = PushRegistration::shared();
    for (const Warning warning : {Warning::noSpeech, Warning::timeLimit}) {
        UserNotificationCenter::Category made = category(warning);
        // Copied before `made` is moved from, since the map key is still needed.
        const QString identifier = made.identifier;
        // The registration is shared and may outlive this object, so the handler holds a QPointer
        // and does nothing once the alert is gone. A repeated watch() overwrites the same keys.
        registration.localCategories[identifier] = {std::move(made), [alert = QPointer(this)](const QString& action) {
                                                        if (alert)
                                                            alert->answer(action);
                                                    }};
    }
    registration.publishCategories(center_);
}

void RecordingSilenceAlert::cancel()
{
    if (watch_)
        finish();
}

QCoro::Task<void> RecordingSilenceAlert::check()
{
    // A check still waiting for its automatic stop is not overtaken by the next tick.
    if (!watch_ || checking_)
        co_return;
    const double silent = watch_->noSpeechSeconds();
    const double elapsed = watch_->elapsedSeconds();
    std::optional<Warning> stopFor;
    // Stops are tested before warnings, and silence before running time: when both stop thresholds
    // are passed, the reason given is noSpeech.
    if (silent >= noSpeechStopSeconds)
        stopFor = Warning::noSpeech;
    else if (elapsed >= timeLimitStopSeconds)
        stopFor = Warning::timeLimit;
    else if (silent >= noSpeechWarningSeconds) {
        // An empty posted_ also compares unequal, so the warning goes out on the first tick past
        // the threshold and not on the following ones.
        if (posted_ != Warning::noSpeech)
            post(Warning::noSpeech, silent);
    } else if (elapsed >= timeLimitWarningSeconds) {
        if (posted_ != Warning::timeLimit)
            post(Warning::timeLimit, silent);
    } else {
        // Once speech brings the silence back under its threshold, the warning goes; a later
        // silence can post it again.
        withdraw();
    }
    if (!stopFor)
        co_return;
    withdraw();
    timer_.stop();
    checking_ = true;
    const Bound bound(this);
    // Copied into the coroutine, because cancel() can reset watch_ while the stop is awaited.
    const std::function<QCoro::Task<void>(Warning)> autoStop = watch_->autoStop;
    co_await bound(autoStop(*stopFor));
    checking_ = false;
    finish();
}

// Late answers, after the watch has ended, are only logged. A callback that is not set is skipped.
// Neither the watch nor the warning is ended here; that is left to cancel() or a later check.
void RecordingSilenceAlert::answer(const QString& action)
{
    logRecording(RemoteLog::Level::info, QStringLiteral("Auto-stop warning answered"), {{QStringLiteral("action"), action}});
    if (!watch_)
        return;
    if (action == stopAction && watch_->stopNow)
        watch_->stopNow();
    else if (action == keepAction && watch_->keep)
        watch_->keep();
    else if (action == QLatin1String(UserNotificationCenter::defaultActionIdentifier) && watch_->show)
        watch_->show();
}

void RecordingSilenceAlert::post(Warning warning, double noSpeechSeconds)
{
    // Set before the center replies, so a failed post is logged but not retried on the next tick.
    posted_ = warning;
    emit postedChanged();
    const QString raw = toRaw(warning);
    // Converting a non-finite or too large double to an integer is undefined, hence the guard:
    // 312.7 is logged as "312", infinity as "0".
    const QString seconds = std::isfinite(noSpeechSeconds) && std::abs(noSpeechSeconds) < 1e15
        ? QString::number(static_cast<qint64>(noSpeechSeconds))
        : QStringLiteral("0");
    center_.add(request(warning), [raw, seconds](std::optional<QString> error) {
        if (error) {
            logRecording(RemoteLog::Level::warning, QStringLiteral("Auto-stop warning not posted"),
                         {{QStringLiteral("error"), *error}});
        } else {
            logRecording(RemoteLog::Level::info, QStringLiteral("Auto-stop warning posted"),
                         {{QStringLiteral("warning"), raw}, {QStringLiteral("noSpeechSeconds"), seconds}});
        }
    });
}

void RecordingSilenceAlert::withdraw()
{
    if (!posted_)
        return;
    // Cleared before the signal, so that listeners already see no warning.
    posted_.reset();
    center_.remove(QString::fromLatin1(requestIdentifier));
    emit postedChanged();
}

void RecordingSilenceAlert::finish()
{
    timer_.stop();
    withdraw();
    watch_.reset();
}

} // namespace keldra
