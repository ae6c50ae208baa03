/*
 * Writes a whole sample buffer to one file in a single call and keeps no state between calls. The
 * arguments are checked and the stream described before the path is opened, then header, packets
 * and trailer follow in that order. A step that fails leaves by exception, and the two owning
 * pointers release the FFmpeg objects.
 */
#include "platform/CafFileWriter.h"

#include "platform/AudioFileError.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Ffmpeg.h"

namespace keldra {

namespace {

constexpr auto cafOpening = AudioFileError::Step::openForWriting;
constexpr auto cafWriting = AudioFileError::Step::writing;
constexpr std::int64_t cafPacketFrames = 4096;

struct CafFormatDeleter {
    void operator()(AVFormatContext* format) const
    {
        // Null until avio_open succeeds, so an earlier failure frees the context alone; freeing
        // the context does not close the file.
        if (format->pb)
            ffmpeg::api().avio_closep(&format->pb);
        ffmpeg::api().avformat_free_context(format);
    }
};

} // namespace

void CafFileWriter::write(const QString& path, double sampleRate, std::uint32_t channelCount, const float* samples,
                          std::int64_t frames)
{
    // Written as a negation so that NaN is refused too. The rate must be whole, since it is stored
    // as an integer: 44100.5 throws.
    if (!(sampleRate >= 1 && sampleRate <= 1e6) || std::floor(sampleRate) != sampleRate || channelCount == 0
        || channelCount > 64)
        throw AudioFileError(cafOpening, AVERROR(EINVAL));
    AudioFileError::checkLibraries(cafOpening);

    AVFormatContext* raw = nullptr;
    AudioFileError::check(ffmpeg::api().avformat_alloc_output_context2(&raw, nullptr, "caf", nullptr), cafOpening);
    std::unique_ptr<AVFormatContext, CafFormatDeleter> format(raw);
    AVStream* stream = ffmpeg::api().avformat_new_stream(format.get(), nullptr);
    if (!stream)
        throw AudioFileError(cafOpening, AVERROR(ENOMEM));
    AVCodecParameters* codec = stream->codecpar;
    codec->codec_type = AVMEDIA_TYPE_AUDIO;
    codec->codec_id = AV_CODEC_ID_PCM_F32LE;
    codec->sample_rate = int(sampleRate);
    ffmpeg::api().av_channel_layout_default(&codec->ch_layout, int(channelCount));
    codec->bits_per_coded_sample = 32;
    codec->block_align = int(channelCount * sizeof(float));
    stream->time_base = AVRational{1, int(sampleRate)};

    AudioFileError::check(ffmpeg::api().avio_open(&format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE), cafOpening);
    AudioFileError::check(ffmpeg::api().avformat_write_header(format.get(), nullptr), cafOpening);

    AVPacket* packet = ffmpeg::api().av_packet_alloc();
    if (!packet)
        throw AudioFileError(cafWriting, AVERROR(ENOMEM));
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetOwner(
        packet, [](AVPacket* p) { ffmpeg::api().av_packet_free(&p); });
    // 10000 frames go out as 4096, 4096 and 1808; with none, only header and trailer are written.
    for (std::int64_t at = 0; at < frames; at += cafPacketFrames) {
        const std::int64_t count = std::min(cafPacketFrames, frames - at);
        // At most 4096 * 64 * 4 = 1048576 bytes, so the int cannot overflow.
        const int bytes = int(count * channelCount * sizeof(float));
        AudioFileError::check(ffmpeg::api().av_new_packet(packet, bytes), cafWriting);
        std::copy_n(reinterpret_cast<const std::uint8_t*>(samples + at * channelCount), bytes, packet->data);
        // Writing the header may change the stream's time base, so frame positions are converted
        // to the one now in force.
        packet->pts = packet->dts = ffmpeg::api().av_rescale_q(at, AVRational{1, int(sampleRate)}, stream->time_base);
        packet->duration = ffmpeg::api().av_rescale_q(count, AVRational{1, int(sampleRate)}, stream->time_base);
        packet->stream_index = stream->index;
        const int written = ffmpeg::api().av_write_frame(format.get(), packet);
        // The muxer leaves the packet's buffer to the caller, so it is released before the result
        // is checked and before the next allocation.
        ffmpeg::api().av_packet_unref(packet);
        AudioFileError::check(written, cafWriting);
    }
    AudioFileError::check(ffmpeg::api().av_write_trailer(format.get()), cafWriting);
}

} // namespace keldra
