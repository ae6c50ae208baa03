/*
 * Holds what capturers share whatever their sound system: the conversion of float samples to
 * 16-bit PCM and the text of the window report. pcm16() gathers zeros and the sum of squares while
 * converting; a capturer adds these to its window, and windowReportFields() turns the sums into
 * levels and percentages. The two static IDs are atomics, so they can be cleared from more than
 * one place.
 */
#include "SystemAudioCapturer.h"

#include <algorithm>
#include <cmath>

namespace keldra {

std::atomic<std::uint32_t> SystemAudioCapturer::aggregateDeviceID{0};
std::atomic<std::uint32_t> SystemAudioCapturer::processTapID{0};

namespace {

// RMS level in dB relative to full scale: 100 samples with a square sum of 1 have a mean of 0.01,
// an RMS of 0.1 and so "-20.0". Silence gives "-inf", as its logarithm has no finite value.
QString level(std::int64_t samples, double sumSquares)
{
    if (samples <= 0)
        return QStringLiteral("none");
    const double meanSquare = sumSquares / double(samples);
    if (!(meanSquare > 0))
        return QStringLiteral("-inf");
    return QString::number(20 * std::log10(std::sqrt(meanSquare)), 'f', 1);
}

QString zeroPercentage(std::int64_t samples, std::int64_t zeros)
{
    if (samples < 1)
        return QStringLiteral("none");
    return QString::number(double(zeros) * 100 / double(samples), 'f', 1);
}

} // namespace

SystemAudioCapturer::PCM16 SystemAudioCapturer::pcm16(const float* samples, std::int64_t count)
{
    PCM16 pcm;
    pcm.bytes.resize(qsizetype(count * 2));
    auto* out = reinterpret_cast<unsigned char*>(pcm.bytes.data());
    for (std::int64_t i = 0; i < count; ++i) {
        // NaN is handled apart because std::clamp would pass it through, and converting it to an
        // integer is undefined.
        const float x = std::isnan(samples[i]) ? 1.0F : std::clamp(samples[i], -1.0F, 1.0F);
        // Truncates toward zero: 0.5 becomes 16383, stored as FF 3F, and values below 1/32767 in
        // size become 0 and count as zeros.
        const auto sample = static_cast<std::int16_t>(x * 32767.0F);
        pcm.zeros += sample == 0;
        pcm.sumSquares += double(x) * double(x);
        const auto bits = static_cast<std::uint16_t>(sample);
        out[2 * i] = static_cast<unsigned char>(bits & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(bits >> 8);
    }
    return pcm;
}

SystemAudioCapturer::Fields SystemAudioCapturer::windowReportFields(const Window& window)
{
    return {
        {QStringLiteral("ioBlocks"), QString::number(window.ioBlocks)},
        {QStringLiteral("droppedBlocks"), QString::number(window.droppedBlocks)},
        {QStringLiteral("invalidHostTimes"), QString::number(window.invalidHostTimes)},
        {QStringLiteral("sampleTimeJumps"), QString::number(window.sampleTimeJumps)},
        {QStringLiteral("converterErrors"), QString::number(window.converterErrors)},
        {QStringLiteral("rawDBFS"), level(window.rawSamples, window.rawSumSquares)},
        {QStringLiteral("rawZeroPct"), zeroPercentage(window.rawSamples, window.rawZeros)},
        {QStringLiteral("rawPeak"), QString::number(window.rawPeak, 'f', 4)},
        {QStringLiteral("convertedDBFS"), level(window.convertedSamples, window.convertedSumSquares)},
        {QStringLiteral("convertedZeroPct"), zeroPercentage(window.convertedSamples, window.convertedZeros)},
    };
}

bool SystemAudioCapturer::releaseRecordedResources()
{
    // Exchanging to 0 makes a second caller (the quit notification after SIGTERM, or the reverse)
    // find nothing to release.
    const bool hadDevice = aggregateDeviceID.exchange(0) != 0;
    // Kept as a statement of its own: inside the || below, it would be skipped whenever a device
    // was found, leaving the tap's ID set.
    const bool hadTap = processTapID.exchange(0) != 0;
    return hadDevice || hadTap;
}

} // namespace keldra
