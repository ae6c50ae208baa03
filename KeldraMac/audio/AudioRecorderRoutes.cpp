// Keeping the system-audio capture alive through route changes and silences, watching both
// sources for quiet stretches, and the per-recording source records.

#include "audio/AudioRecorder.h"

#include "audio/AudioMixer.h"
#include "audio/CoreAudioUtils.h"
#include "audio/SystemAudioCapturer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace keldra {

namespace {

// Watches the system-audio tap and both sources during a recording, and turns the mixer's data
// into records of source activity. The periodic checks lead to reports, log entries or
// rebuildSystemTap, which stops the capturer and starts it on the current default output. Rebuilds
// for silence are spaced by a growing wait that also counts from rebuilds with other causes,
// through lastSystemRebuildAt_. The source records read the mixer by sample and frame index and
// give none when it has nothing to offer.
constexpr double tapReportIntervalSeconds = 60;
constexpr double systemSilenceSeconds = 15;
constexpr double systemRebuildBaseSeconds = 15;
constexpr double systemRebuildCapSeconds = 300;
constexpr double sourceQuietSeconds = 30;
constexpr auto outputRouteDelay = std::chrono::milliseconds(400);
constexpr int rawTapClipsPerRecording = 3;

QString quietFigure(double value)
{
    return QString::asprintf("%.1f", value);
}

// Copies the levels, one byte each, so the result does not depend on the vector's lifetime.
QByteArray activityBytes(const std::vector<std::uint8_t>& levels)
{
    return QByteArray(reinterpret_cast<const char*>(levels.data()), qsizetype(levels.size()));
}

} // namespace

void AudioRecorder::checkTapReport()
{
    // Without an earlier report time nothing is due. Each report that finds a capturer sets that
    // time, so one made for a silence also puts off the next minute report.
    if (isRecording_ && !isPaused_ && lastTapReportAt_
        && secondsSince(*lastTapReportAt_) >= tapReportIntervalSeconds)
        reportSystemTap(QStringLiteral("minute"));
}

void AudioRecorder::checkSystemAudioSilence()
{
    if (!audioMixer_ || !isRecording_ || isPaused_)
        return;
    // Once the zero run is over the counter returns to 0, so the next silence starts again with a
    // clip, a report and the shortest wait.
    if (!audioMixer_->systemZeroRun(systemSilenceSeconds)) {
        systemRebuildsThisSilence_ = 0;
        return;
    }
    if (systemRebuildsThisSilence_ == 0) {
        ++systemDropoutsLogged_;
        Fields fields;
        // The clip and the report are taken before rebuildSystemTap invalidates the capturer, so
        // they describe the tap that went silent.
        if (const auto clip = saveRawTapClip())
            fields.insert(QStringLiteral("rawClip"), *clip);
        logTapEvent(RemoteLog::Level::warning, QStringLiteral("System audio went silent mid-recording"), fields);
        reportSystemTap(QStringLiteral("went silent"));
    }
    // The waits are 15, 30, 60, 120 and 240 s, then 300, since 480 is above the cap. They count
    // from the last rebuild of whatever cause, so a silence soon after a route change waits as
    // well; with no rebuild yet, the first one runs at once.
    const double wait = std::min(systemRebuildBaseSeconds * std::pow(2.0, systemRebuildsThisSilence_),
                                 systemRebuildCapSeconds);
    if (lastSystemRebuildAt_ && secondsSince(*lastSystemRebuildAt_) < wait)
        return;
    ++systemRebuildsThisSilence_;
    rebuildSystemTap(QStringLiteral("silent after sound"));
}

void AudioRecorder::checkSourceQuiet()
{
    if (!audioMixer_ || !routeMonitor_ || !isRecording_ || isPaused_)
        return;
    const auto [mic, system] = audioMixer_->sourceQuiet();
    const std::pair<QString, AudioMixer::SourceQuiet> sources[] = {{QStringLiteral("mic"), mic},
                                                                   {QStringLiteral("system"), system}};
    for (const auto& [name, quiet] : sources) {
        // A source without any signal so far is not reported, since its quiet is no change.
        if (quiet.hadSignal && quiet.quietSeconds >= sourceQuietSeconds) {
            // The stored entry marks a quiet stretch as already logged, which keeps the following
            // ticks from repeating the warning.
            if (quietSourcesSince_.contains(name))
                continue;
            // Dates the quiet back to its beginning in recording time: 30.2 s of quiet noticed at
            // 100 s began at 69.8 s. If the source recovers at 150 s, the entry below gives 80.2
            // s. The lower bound of 0 covers a quiet time longer than the duration.
            const double since = std::max(duration_ - quiet.quietSeconds, 0.0);
            quietSourcesSince_.insert(name, since);
            logEventWithContext(QStringLiteral("Recording source went quiet"), RemoteLog::Level::warning,
                                {{QStringLiteral("source"), name},
                                 {QStringLiteral("quietSinceSec"), quietFigure(since)},
                                 {QStringLiteral("zeroSec"), quietFigure(quiet.zeroSeconds)},
                                 {QStringLiteral("quietSec"), quietFigure(quiet.quietSeconds)}});
        } else if (quietSourcesSince_.contains(name)) {
            // Taking the entry out of the map arms the warning for the next quiet stretch.
            const double since = quietSourcesSince_.take(name);
            logEventWithContext(QStringLiteral("Recording source recovered"), RemoteLog::Level::info,
                                {{QStringLiteral("source"), name},
                                 {QStringLiteral("quietSinceSec"), quietFigure(since)},
                                 {QStringLiteral("quietForSec"), quietFigure(duration_ - since)}});
        }
    }
}

void AudioRecorder::outputRouteChanged()
{
    // A burst of changes gives one rebuild, after the last of them.
    systemRebuildTask_.start(outputRouteDelay);
}

// Writes a log entry and nothing more; the tap is not rebuilt from here.
void AudioRecorder::routeMonitorChanged(const QStringList& reasons)
{
    // The monitor's callback hands the reasons over to the main thread first.
    logEventWithContext(QStringLiteral("Recording audio route changed"), RemoteLog::Level::info,
                        {{QStringLiteral("changed"), reasons.join(u',')}});
}

void AudioRecorder::rebuildSystemTap(const QString& reason)
{
    // During a pause the capturer is stopped on purpose and resume starts it, so a delayed route
    // change must not start it early.
    if (!isRecording_ || isPaused_ || !systemAudioCapturer_)
        return;
    const std::optional<SourceDevice> from = systemTapRoute_;
    const SourceDevice to =
        CoreAudioUtils::routeInfo(hardware_, CoreAudioUtils::defaultOutput(hardware_), true, QStringLiteral("Unknown"));
    // Route, count and time are set before the start is tried, so a failed attempt also counts for
    // the back-off and later entries name the new output.
    systemTapRoute_ = to;
    ++systemRebuilds_;
    lastSystemRebuildAt_ = now();
    systemAudioCapturer_->invalidate();

    Fields fields{
        {QStringLiteral("reason"), reason},
        {QStringLiteral("fromOutput"), from ? from->name : QStringLiteral("unknown")},
        {QStringLiteral("fromTransport"), from ? from->transport : QStringLiteral("unknown")},
        {QStringLiteral("toOutput"), to.name},
        {QStringLiteral("toTransport"), to.transport},
    };
    try {
        systemAudioCapturer_->start();
    } catch (const std::exception& error) {
        // The capturer stays, stopped; later silence checks or route changes try again.
        fields.insert(QStringLiteral("error"), QString::fromUtf8(error.what()));
        logTapEvent(RemoteLog::Level::warning, QStringLiteral("System audio tap rebuild failed"), fields);
        return;
    }
    logTapEvent(RemoteLog::Level::info, QStringLiteral("System audio tap rebuilt"), fields);
}

void AudioRecorder::reportSystemTap(const QString& reason)
{
    if (!systemAudioCapturer_)
        return;
    lastTapReportAt_ = now();
    Fields fields = SystemAudioCapturer::windowReportFields(systemAudioCapturer_->takeWindow());
    const Fields formats = systemAudioCapturer_->formatDiagnostics();
    // On a shared key the window's figure wins over the format diagnostics. The reason and the
    // output fields are inserted afterwards and replace an equal key.
    for (auto it = formats.begin(); it != formats.end(); ++it)
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    fields.insert(QStringLiteral("reason"), reason);

    const QString unreadable = QStringLiteral("unreadable");
    QString outputFormat = unreadable;
    QString outputRate = unreadable;
    // Each text stays "unreadable" if there is no default output or its own read fails; a rate
    // that is zero, negative or not finite counts as failed.
    if (const auto device = CoreAudioUtils::defaultOutput(hardware_)) {
        if (const auto format = hardware_.streamFormat(*device, AudioScope::output))
            outputFormat = CoreAudioUtils::describe(*format);
        if (const auto rate = hardware_.nominalSampleRate(*device); rate && std::isfinite(*rate) && *rate > 0)
            outputRate = QString::asprintf("%.0f", *rate);
    }
    fields.insert(QStringLiteral("outputFormat"), outputFormat);
    fields.insert(QStringLiteral("outputRate"), outputRate);
    logTapEvent(RemoteLog::Level::info, QStringLiteral("System audio tap report"), fields);
}

std::optional<QString> AudioRecorder::saveRawTapClip()
{
    if (rawTapClipsSaved_ >= rawTapClipsPerRecording || !systemAudioCapturer_ || !audioFileURL_)
        return std::nullopt;
    const QFileInfo recording(*audioFileURL_);
    // The clip goes into the recording's folder and drops just the last suffix: "a.b.wav" gives
    // "a.b.tap-1.caf". The caller gets this name without the folder.
    const QString name = QStringLiteral("%1.tap-%2.caf").arg(recording.completeBaseName()).arg(rawTapClipsSaved_ + 1);
    if (!systemAudioCapturer_->saveRawTapClip(recording.dir().filePath(name)))
        return std::nullopt;
    // Advances after a successful save, so a failed one neither uses up the limit of three nor
    // skips a number.
    ++rawTapClipsSaved_;
    return name;
}

void AudioRecorder::logTapEvent(RemoteLog::Level level, const QString& message, Fields fields)
{
    QString output = QStringLiteral("unknown");
    // An entry that carries its own target output is filed under it; others use the route of the
    // last known tap, or "unknown" before there is one.
    if (fields.contains(QStringLiteral("toOutput")))
        output = fields.value(QStringLiteral("toOutput"));
    else if (systemTapRoute_)
        output = systemTapRoute_->name;
    fields.insert(QStringLiteral("output"), output);
    logEvent(level, message, std::move(fields));
}

std::optional<SourceSessionAnchor> AudioRecorder::sourceSessionAnchor()
{
    if (!audioMixer_ || !micDeviceInfo_ || !outputRouteInfo_)
        return std::nullopt;
    const auto startedAt = audioMixer_->startedAt();
    if (!startedAt)
        return std::nullopt;

    SourceSessionAnchor anchor;
    anchor.wallClockStart = *startedAt;
    const Timestamp takenAt = now();
    // A pause still open has no end yet and is closed at takenAt, read once before the loop.
    for (const AudioMixer::Pause& pause : audioMixer_->recordedPauses())
        anchor.pauses.push_back({pause.atSample, pause.wallStart, pause.wallEnd.value_or(takenAt)});
    anchor.micDevice = *micDeviceInfo_;
    anchor.outputRoute = *outputRouteInfo_;
    return anchor;
}

std::optional<SourceActivityFrames> AudioRecorder::sourceActivity(std::int64_t wavByteCount, double chunkStart)
{
    if (!audioMixer_)
        return std::nullopt;
    // A start the sample index cannot hold covers no frames.
    const double startSamples = std::round(chunkStart * AudioMixer::sampleRate);
    // Up to 2^52 a double still holds every whole number, and the cast below is well defined; for
    // NaN or infinity it would not be.
    if (!std::isfinite(startSamples) || std::abs(startSamples) > 0x1p52)
        return std::nullopt;
    const auto startSample = static_cast<std::int64_t>(startSamples);
    // Samples are two bytes each, so 32000 bytes after the header are 16000 samples, one second.
    // Data shorter than the header counts as no samples.
    const std::int64_t samples = std::max<std::int64_t>(wavByteCount - AudioChunkProcessor::wavHeaderSize, 0) / 2;
    const std::int64_t first = std::max<std::int64_t>(startSample, 0) / AudioMixer::frameSamples;
    // The end is exclusive and rounded up, so a partly covered frame is included: from sample 0,
    // one frame plus one sample gives an end of 2. The lower bound keeps the range from turning
    // backwards when a negative start puts the whole chunk before sample 0.
    const std::int64_t end = std::max(
        (startSample + samples + AudioMixer::frameSamples - 1) / AudioMixer::frameSamples, first);
    return framesOf(first, end);
}

std::optional<SourceActivityFrames> AudioRecorder::recordingSourceActivity()
{
    if (!audioMixer_)
        return std::nullopt;
    return framesOf(0, audioMixer_->frameCount());
}

std::optional<SourceActivityFrames> AudioRecorder::framesOf(std::int64_t first, std::int64_t end)
{
    // Needs a mixer, which both callers check first. An empty microphone list means no record,
    // whatever the system list holds.
    const auto [mic, sys] = audioMixer_->frames(first, end);
    if (mic.empty())
        return std::nullopt;
    return SourceActivityFrames{first, activityBytes(mic), activityBytes(sys)};
}

} // namespace keldra
