/*
 * Resamples microphone buffers to 16 kHz mono through FFmpeg's swresample. The first buffer that
 * passes the checks in convert() fixes the input format, and the context built from it serves the
 * later calls and is freed with the object. Callers size the output with outputCapacity() and pass
 * that figure to convert(), which holds the lock throughout because the context carries samples
 * over from one call to the next.
 */
#include "audio/LazyConverter.h"

#include "platform/Ffmpeg.h"

#include <cmath>
#include <limits>

namespace keldra {

namespace {

constexpr int recordingRate = 16000;

// Every input channel is mixed into the one output channel: a stereo microphone whose speech sits
// on one side still records at full level.
SwrContext* makeConverter(const MicTapBuffer& from, AVSampleFormat to)
{
    // Writing the rate test as !(rate > 0) also turns away NaN.
    if (from.channelCount == 0 || !(from.sampleRate > 0) || !ffmpeg::load())
        return nullptr;
    AVChannelLayout inLayout;
    ffmpeg::api().av_channel_layout_default(&inLayout, int(from.channelCount));
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* context = nullptr;
    const int made = ffmpeg::api().swr_alloc_set_opts2(&context, &outLayout, to, recordingRate,
        &inLayout,
        AV_SAMPLE_FMT_FLT, int(from.sampleRate), 0, nullptr);
    ffmpeg::api().av_channel_layout_uninit(&inLayout);
    // swr_free() accepts a null context, so one path covers both a failed allocation and a failed
    // init.
    if (made < 0 || ffmpeg::api().swr_init(context) < 0) {
        ffmpeg::api().swr_free(&context);
        return nullptr;
    }
    return context;
}

} // namespace

LazyConverter::~LazyConverter()
{
    if (converter_)
        ffmpeg::api().swr_free(&converter_);
}

SwrContext* LazyConverter::converter(const MicTapBuffer& from)
{
    if (!created_) {
        // Set before the attempt, so a failure is remembered as well: converter_ stays null and no
        // later call tries again.
        created_ = true;
        channels_ = from.channelCount;
        converter_ = makeConverter(from, output_ == Output::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16);
    }
    return converter_;
}

std::int64_t LazyConverter::outputCapacity(const MicTapBuffer& buffer)
{
    if (buffer.frameLength <= 0 || !(buffer.sampleRate > 0))
        return 0;
    // 480 frames at 44100 Hz come to 174.15, rounded up to 175, plus one: 176.
    const double frames = std::ceil(double(recordingRate) / buffer.sampleRate * double(buffer.frameLength)) + 1;
    // swr_convert() takes its frame counts as int, so a larger result becomes 0, which convert()
    // refuses.
    return frames < double(std::numeric_limits<int>::max()) ? std::int64_t(frames) : 0;
}

QString LazyConverter::lastError() const
{
    return lastError_;
}

bool LazyConverter::convert(const MicTapBuffer& buffer, std::int64_t outputCapacity, QByteArray& out)
{
    const std::lock_guard guard(lock_);
    if (outputCapacity <= 0 || buffer.frameLength < 0 || (buffer.frameLength > 0 && !buffer.samples)) {
        lastError_ = QStringLiteral("invalid buffer of %1 frames for %2 output frames")
                         .arg(buffer.frameLength)
                         .arg(outputCapacity);
        return false;
    }
    SwrContext* context = converter(buffer);
    if (!context) {
        lastError_ = QStringLiteral("no converter from the first format");
        return false;
    }
    if (buffer.channelCount != channels_) {
        lastError_ = QStringLiteral("%1 channels where the converter takes %2").arg(buffer.channelCount).arg(channels_);
        return false;
    }
    const qsizetype sampleBytes = output_ == Output::float32 ? 4 : 2;
    const qsizetype before = out.size();
    // Grows out by the full capacity and trims it to what was written. With 176 frames of int16,
    // 352 bytes are added; if 174 are produced, 348 remain. Earlier content stays in front.
    out.resize(before + outputCapacity * sampleBytes);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + before);
    const auto* source = reinterpret_cast<const std::uint8_t*>(buffer.samples);
    const int converted =
        ffmpeg::api().swr_convert(context, &target, int(outputCapacity), &source, int(buffer.frameLength));
    // Runs before the error check, so a failure takes the added room away again. Zero frames is a
    // success that appends nothing.
    out.resize(before + (converted > 0 ? converted * sampleBytes : 0));
    if (converted < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        ffmpeg::api().av_strerror(converted, reason, sizeof reason);
        lastError_ = QString::fromUtf8(reason);
        return false;
    }
    return true;
}

} // namespace keldra
