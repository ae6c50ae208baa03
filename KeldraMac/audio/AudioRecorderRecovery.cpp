// Keeping the microphone of a running recording alive (switches, format changes, engine
// reconfigurations, the watchdog), and pause and resume.

#include "audio/AudioRecorder.h"

#include "audio/AudioMixer.h"
#include "audio/AudioRecorderError.h"
#include "audio/CoreAudioUtils.h"
#include "audio/SystemAudioCapturer.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace keldra {

namespace {

// Keeps a running recording's microphone delivering, and carries out pause and resume. Faults are
// noticed in two ways: checkMicHealth measures the age of the last buffer and the last signal,
// while the delayed rebind work reacts to a new device format or a stopped engine. Repairs end in
// bindMicEngine, directly for a switch or a new format and through rebuildMic otherwise. The
// watchdog's growing waits rest on the fault counter, the time of the last rebuild and the uptime
// of the last successful binding. Pause stores the duration from which resume moves the start
// date.
constexpr double stallThresholdSeconds = 3;
constexpr double silenceThresholdSeconds = 10;
constexpr double backOffCapSeconds = 300;
constexpr auto micRebindDelay = std::chrono::milliseconds(250);

QString recoveryErrorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The device's current input format, none when it cannot be read.
std::optional<InputFormat> currentInputFormat(AudioHardware& hardware, AudioDeviceID device)
{
    const auto stream = hardware.streamFormat(device, AudioScope::input);
    if (!stream)
        return std::nullopt;
    return InputFormat{stream->sampleRate, stream->channelsPerFrame};
}

} // namespace

double AudioRecorder::secondsSince(Timestamp instant) const
{
    return std::chrono::duration<double>(now() - instant).count();
}

QString AudioRecorder::rateText(double rate)
{
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // A whole rate such as 48000 gets ".0" appended. Text that already has a point or an exponent
    // stays as it is, and so do infinity and NaN, where ".0" would make no sense.
    if (std::isfinite(rate) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString AudioRecorder::formatText(const std::optional<InputFormat>& format)
{
    if (!format)
        return QStringLiteral("unknown");
    return rateText(format->sampleRate) + QStringLiteral("Hz/") + QString::number(format->channelCount) + QStringLiteral("ch");
}

void AudioRecorder::switchMicrophoneWhileRecording(const AudioDevice& device)
{
    // The lookup comes before anything is touched, so an unknown device throws while the current
    // engine is still bound. Errors from bindMicEngine pass to the caller too, which leaves the
    // two success messages below unwritten.
    const auto deviceID = CoreAudioUtils::deviceID(hardware_, device.uid);
    if (!deviceID)
        throw AudioRecorderError(4, QStringLiteral("That microphone is not available"));
    bindMicEngine(*deviceID, device.name);
    console(QStringLiteral("Switched microphone to %1 (%2) while recording").arg(device.name, device.uid));
    if (routeMonitor_)
        logEventWithContext(QStringLiteral("Recording microphone switched"), RemoteLog::Level::info,
                            {{QStringLiteral("toMic"), device.name}});
}

// The work runs later, when the recording may have stopped or paused, so it has to check the state
// itself, as rebindAfterFormatChange and recoverAfterConfigurationChange do.
void AudioRecorder::scheduleMicRebind(std::function<void()> work)
{
    // One slot for the format rebind and the configuration recovery: the last trigger wins and
    // restarts the delay.
    micRebindWork_ = std::move(work);
    micRebindTask_.start(micRebindDelay);
}

void AudioRecorder::rebindAfterFormatChange()
{
    if (!isRecording_ || !micDeviceID_)
        return;
    const AudioDeviceID device = *micDeviceID_;
    const auto live = currentInputFormat(hardware_, device);
    if (!live)
        return;
    // Comparing with the bound format drops changes that cancel out: 48000 to 44100 and back to
    // 48000 within the delay needs no rebind. With no bound format known, the rebind goes ahead.
    if (micBoundFormat_ && micBoundFormat_->sampleRate == live->sampleRate
        && micBoundFormat_->channelCount == live->channelCount)
        return;
    const QString boundText = micBoundFormat_ ? formatText(micBoundFormat_) : QStringLiteral("none");
    console(QStringLiteral("Mic format changed from %1 to %2; rebind").arg(boundText, formatText(live)));
    // No caller is waiting for this delayed work, so a failure ends here as a console line. If
    // buffers then stop coming, checkMicHealth still sees the stall.
    try {
        bindMicEngine(device, hardware_.deviceName(device).value_or(QStringLiteral("microphone")));
    } catch (const std::exception& error) {
        console(QStringLiteral("Rebinding the mic after a format change failed: ") + recoveryErrorText(error));
    }
}

// A paused engine is stopped on purpose, hence the isPaused_ test. This path leaves the watchdog's
// fault counter alone, but rebuildMic stamps lastMicRecoveryAt_, so the watchdog's next wait is
// counted from here as well.
void AudioRecorder::recoverAfterConfigurationChange()
{
    // An engine that kept running after the change is left alone.
    if (isRecording_ && !isPaused_ && audioEngine_ && !audioEngine_->isRunning())
        rebuildMic(QStringLiteral("engine configuration changed"));
}

void AudioRecorder::checkMicHealth()
{
    if (!isRecording_ || isPaused_ || !audioEngine_)
        return;
    // The activity is read before the clock, so a buffer that lands between the two reads cannot
    // give a negative age.
    const MicActivity::Reading activity = micActivity_.read();
    const double uptimeNow = uptime();

    double threshold = 0;
    QString reason;
    // The stall is tested first because a microphone without buffers has no fresh signal either.
    // With both ages at 12 s the reason is the stall, and the wait builds on 3 s instead of 10 s.
    if (uptimeNow - activity.lastBufferAt >= stallThresholdSeconds) {
        threshold = stallThresholdSeconds;
        reason = QStringLiteral("mic stopped delivering");
    } else if (activity.lastSignalAt && uptimeNow - *activity.lastSignalAt >= silenceThresholdSeconds) {
        // Only after signal was seen: a microphone that never gave any may be muted on purpose.
        threshold = silenceThresholdSeconds;
        reason = QStringLiteral("mic delivers only silence");
    } else {
        // Right after a rebuild the stall measure runs from the binding's own mark; the fault
        // ends only once the microphone really delivers, else a dead one escapes the back-off.
        if (!lastMicRebindUptime_ || activity.lastBufferAt > *lastMicRebindUptime_)
            micRecoveriesThisFault_ = 0;
        return;
    }

    // Each attempt within one fault doubles the wait up to the cap: 3, 6, 12, 24 s and so on for a
    // stall, where the eighth value, 384, becomes 300; for silence 10, 20, 40, 80, 160, then 300.
    const double wait = std::min(threshold * std::pow(2.0, micRecoveriesThisFault_), backOffCapSeconds);
    if (lastMicRecoveryAt_ && secondsSince(*lastMicRecoveryAt_) < wait)
        return;
    // Counted before the rebuild, so failed attempts lengthen the wait too.
    ++micRecoveriesThisFault_;
    rebuildMic(reason);
}

void AudioRecorder::rebuildMic(const QString& reason)
{
    ++micRecoveries_;
    lastMicRecoveryAt_ = now();

    // Copied before bindMicEngine, because the log entry needs the old device next to the one in
    // micDeviceInfo_ afterwards.
    const std::optional<SourceDevice> fromDevice = micDeviceInfo_;
    const bool engineWasRunning = audioEngine_ && audioEngine_->isRunning();
    const MicActivity::Reading activity = micActivity_.read();
    const double uptimeNow = uptime();

    std::optional<AudioDeviceID> target;
    const auto allDevices = hardware_.allDeviceIDs();
    // The bound device is kept as long as the hardware still lists it, even if the default input
    // has changed since. The default input is the fallback once the device is gone.
    if (micDeviceID_ && std::find(allDevices.begin(), allDevices.end(), *micDeviceID_) != allDevices.end())
        target = micDeviceID_;
    else
        target = CoreAudioUtils::defaultInput(hardware_);

    Fields fields{
        {QStringLiteral("reason"), reason},
        {QStringLiteral("fromInput"), fromDevice ? fromDevice->name : QStringLiteral("unknown")},
        {QStringLiteral("fromTransport"), fromDevice ? fromDevice->transport : QStringLiteral("unknown")},
        {QStringLiteral("secondsSinceBuffer"), QString::asprintf("%.1f", uptimeNow - activity.lastBufferAt)},
        {QStringLiteral("secondsSinceSignal"), activity.lastSignalAt
                                                   ? QString::asprintf("%.1f", uptimeNow - *activity.lastSignalAt)
                                                   : QStringLiteral("never")},
        {QStringLiteral("engineWasRunning"), engineWasRunning ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("boundFormat"), formatText(micBoundFormat_)},
        {QStringLiteral("liveFormat"),
         micDeviceID_ ? formatText(currentInputFormat(hardware_, *micDeviceID_)) : QStringLiteral("unknown")},
    };

    if (!target) {
        fields.insert(QStringLiteral("error"), QStringLiteral("no input device"));
        logEvent(RemoteLog::Level::warning, QStringLiteral("Mic rebuild failed"), fields);
        return;
    }
    try {
        bindMicEngine(*target, hardware_.deviceName(*target).value_or(QStringLiteral("microphone")));
    } catch (const std::exception& error) {
        fields.insert(QStringLiteral("error"), recoveryErrorText(error));
        logEvent(RemoteLog::Level::warning, QStringLiteral("Mic rebuild failed"), fields);
        return;
    }
    // Taken after the binding so that it is not earlier than the binding's own mark. If the
    // binding marks 100.0 and this reads 100.1, the fault counter stays; a real buffer at 100.3
    // lets checkMicHealth clear it.
    lastMicRebindUptime_ = uptime();
    fields.insert(QStringLiteral("toInput"), micDeviceInfo_ ? micDeviceInfo_->name : QStringLiteral("unknown"));
    fields.insert(QStringLiteral("toTransport"), micDeviceInfo_ ? micDeviceInfo_->transport : QStringLiteral("unknown"));
    logEvent(RemoteLog::Level::warning, QStringLiteral("Mic rebuilt"), fields);
}

void AudioRecorder::pause()
{
    if (!isRecording_ || isPaused_)
        return;
    if (audioEngine_)
        audioEngine_->pause();
    if (systemAudioCapturer_)
        systemAudioCapturer_->invalidate();
    if (audioMixer_)
        audioMixer_->pause();
    // With the timer stopped, its periodic checks rest during the pause and cannot take the
    // intended quiet for a fault.
    durationTask_.stop();
    pausedDuration_ = duration_;
    isPaused_ = true;
    setAudioLevel(0);
    if (onMeterUpdate_)
        onMeterUpdate_(duration_, 0);
    emit recordingStateChanged();
}

QCoro::Task<void> AudioRecorder::resume()
{
    if (!isRecording_ || !isPaused_)
        co_return;
    // The mix resumes before either source starts, so neither one delivers into a paused mixer.
    if (audioMixer_)
        audioMixer_->resume();
    // A microphone that cannot start leaves the recording paused and the error to the caller. The
    // mix pauses again, so its recorded pauses keep covering the time until a resume that works.
    if (audioEngine_) {
        try {
            audioEngine_->start();
        } catch (...) {
            if (audioMixer_)
                audioMixer_->pause();
            throw;
        }
    }
    // System audio is optional here: a failed start is reported and the recording resumes with the
    // microphone. The capturer object is kept, so rebuildSystemTap can start it again later.
    if (systemAudioCapturer_) {
        try {
            systemAudioCapturer_->start();
            console(QStringLiteral("System audio capturer restarted on resume"));
        } catch (const std::exception& error) {
            console(QStringLiteral("System audio capturer restart failed: %1. Mixer will fall back to mic-only.")
                        .arg(recoveryErrorText(error)));
        }
    }
    // Moves the start date forward past the pause. Paused at 42.5 s and resumed at 10:05:00, the
    // start becomes 10:04:17.5, so time measured from it goes on at 42.5 s.
    recordingStartDate_ = now() - std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::duration<double>(pausedDuration_));
    isPaused_ = false;
    // The last buffer dates from before the pause. Without a new mark, a pause of 3 s or more
    // would look like a stall at the first health check.
    micActivity_.setLastBufferAt(uptime());
    startDurationTimer(true);
    emit recordingStateChanged();
}

} // namespace keldra
