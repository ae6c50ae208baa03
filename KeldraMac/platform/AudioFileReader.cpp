/*
 * Decodes a WAV file on demand: read() asks fill() for a number of frames, and fill() demuxes,
 * decodes and converts packets into a FIFO until it holds them or the file ends. The FIFO is
 * needed because a decoded frame need not match the size of the caller's buffer. State owns the
 * FFmpeg objects, and calls on one reader share it without a lock, so they must not overlap.
 * mediaDuration() stands apart and opens a context of its own.
 */
#include "platform/AudioFileReader.h"

#include "platform/AudioFileError.h"

#include <cmath>

#include "platform/Ffmpeg.h"

namespace keldra {

struct AudioFileReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    bool ended = false;

    // The destructor works through ffmpeg::api(), so the libraries are checked first. When this
    // throws, the object was never constructed and its destructor does not run.
    State() { AudioFileError::checkLibraries(AudioFileError::Step::openForReading); }
    ~State()
    {
        // These calls accept null, so a reader whose constructor threw halfway is released here as
        // well: state_ is already complete by then.
        ffmpeg::api().av_frame_free(&frame);
        ffmpeg::api().av_packet_free(&packet);
        ffmpeg::api().av_audio_fifo_free(fifo);
        ffmpeg::api().swr_free(&resampler);
        ffmpeg::api().avcodec_free_context(&decoder);
        ffmpeg::api().avformat_close_input(&format);
    }
};

AudioFileReader::AudioFileReader(const QString& path) : state_(std::make_unique<State>())
{
    constexpr auto opening = AudioFileError::Step::openForReading;
    State& s = *state_;
    // Only WAV is taken: anything else fails here rather than being guessed at.
    const AVInputFormat* wav = ffmpeg::api().av_find_input_format("wav");
    AudioFileError::check(
        ffmpeg::api().avformat_open_input(&s.format, path.toUtf8().constData(), wav, nullptr), opening);
    AudioFileError::check(ffmpeg::api().avformat_find_stream_info(s.format, nullptr), opening);
    const AVCodec* codec = nullptr;
    // Returns the stream's index or a negative error, and fills in the decoder's codec on the way.
    s.streamIndex = ffmpeg::api().av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AudioFileError::check(s.streamIndex, opening);
    s.decoder = ffmpeg::api().avcodec_alloc_context3(codec);
    if (!s.decoder)
        throw AudioFileError(opening, AVERROR(ENOMEM));
    AudioFileError::check(
        ffmpeg::api().avcodec_parameters_to_context(s.decoder, s.format->streams[s.streamIndex]->codecpar),
          opening);
    AudioFileError::check(ffmpeg::api().avcodec_open2(s.decoder, codec, nullptr), opening);
    // The resampler, the FIFO and the time base in length() are built on these two values, so
    // neither may be zero.
    if (s.decoder->sample_rate <= 0 || s.decoder->ch_layout.nb_channels <= 0)
        throw AudioFileError(opening, AVERROR_INVALIDDATA);
    // Rate and layout are the same on both sides; only the sample format changes, so the number of
    // frames stays the same.
    AudioFileError::check(ffmpeg::api().swr_alloc_set_opts2(&s.resampler, &s.decoder->ch_layout, AV_SAMPLE_FMT_FLTP,
                              s.decoder->sample_rate, &s.decoder->ch_layout,
                              s.decoder->sample_fmt, s.decoder->sample_rate, 0, nullptr),
          opening);
    AudioFileError::check(ffmpeg::api().swr_init(s.resampler), opening);
    // The 4096 frames are only a starting size; fill() enlarges the FIFO before it writes.
    s.fifo = ffmpeg::api().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.decoder->ch_layout.nb_channels, 4096);
    s.packet = ffmpeg::api().av_packet_alloc();
    s.frame = ffmpeg::api().av_frame_alloc();
    if (!s.fifo || !s.packet || !s.frame)
        throw AudioFileError(opening, AVERROR(ENOMEM));
}

AudioFileReader::~AudioFileReader() = default;

std::optional<double> AudioFileReader::mediaDuration(const QString& path)
{
    AVFormatContext* format = nullptr;
    // A failed open frees the context and leaves the pointer null, so there is nothing to close on
    // this return.
    if (!ffmpeg::load() || ffmpeg::api().avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    // The container's duration counts in units of 1/AV_TIME_BASE second: 2,500,000 gives 2.5
    // seconds.
    if (ffmpeg::api().avformat_find_stream_info(format, nullptr) >= 0 && format->duration != AV_NOPTS_VALUE
        && format->duration >= 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    ffmpeg::api().avformat_close_input(&format);
    if (seconds && !std::isfinite(*seconds))
        return std::nullopt;
    return seconds;
}

double AudioFileReader::sampleRate() const
{
    return state_->decoder->sample_rate;
}

std::uint32_t AudioFileReader::channelCount() const
{
    return static_cast<std::uint32_t>(state_->decoder->ch_layout.nb_channels);
}

std::int64_t AudioFileReader::length() const
{
    const AVStream* stream = state_->format->streams[state_->streamIndex];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration < 0)
        return 0;
    // Converts from the stream's time base to frames: 500 units of 1/1000 second at 48,000 Hz are
    // 24,000 frames.
    return ffmpeg::api().av_rescale_q(stream->duration, stream->time_base, AVRational{1, state_->decoder->sample_rate});
}

// Decodes until the FIFO holds the frames asked for or the file ends; false when nothing is left.
bool AudioFileReader::fill(int frames)
{
    State& s = *state_;
    constexpr auto reading = AudioFileError::Step::reading;
    while (!s.ended && ffmpeg::api().av_audio_fifo_size(s.fifo) < frames) {
        const int read = ffmpeg::api().av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            s.ended = true;
            // An empty packet puts the decoder into draining, so the loop below also collects the
            // frames it was still holding back. It may be sent once only, which the ended flag
            // ensures.
            AudioFileError::check(ffmpeg::api().avcodec_send_packet(s.decoder, nullptr), reading);
        } else {
            AudioFileError::check(read, reading);
            const bool ours = s.packet->stream_index == s.streamIndex;
            const int sent = ours ? ffmpeg::api().avcodec_send_packet(s.decoder, s.packet) : 0;
            // Released before the result is checked, so the packet's data is let go on a failure
            // and for other streams' packets too.
            ffmpeg::api().av_packet_unref(s.packet);
            AudioFileError::check(sent, reading);
        }
        int received = 0;
        while ((received = ffmpeg::api().avcodec_receive_frame(s.decoder, s.frame)) >= 0) {
            const int count = s.frame->nb_samples;
            const int held = ffmpeg::api().av_audio_fifo_size(s.fifo);
            AudioFileError::check(ffmpeg::api().av_audio_fifo_realloc(s.fifo, held + count), reading);
            uint8_t** planes = nullptr;
            AudioFileError::check(ffmpeg::api().av_samples_alloc_array_and_samples(&planes, nullptr,
                                                     s.decoder->ch_layout.nb_channels, count,
                                                     AV_SAMPLE_FMT_FLTP, 0),
                  reading);
            const int converted = ffmpeg::api().swr_convert(s.resampler, planes, count,
                                              const_cast<const uint8_t**>(s.frame->extended_data),
                                              count);
            const int queued = converted > 0
                                   ? ffmpeg::api().av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes),
                                                         converted)
                                   : converted;
            // The samples and the array of plane pointers are two allocations, freed in this order
            // because the first is reached through the second. Both go before the check below,
            // which may throw.
            ffmpeg::api().av_freep(&planes[0]);
            ffmpeg::api().av_freep(&planes);
            ffmpeg::api().av_frame_unref(s.frame);
            AudioFileError::check(queued, reading);
        }
        // EAGAIN means the decoder wants another packet and EOF that it is drained; neither is a
        // failure.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            AudioFileError::check(received, reading);
    }
    return ffmpeg::api().av_audio_fifo_size(s.fifo) > 0;
}

void AudioFileReader::read(AudioPCMBuffer& buffer)
{
    // Cleared first, so that the end of the file or an exception leaves the buffer marked empty.
    buffer.frameLength = 0;
    if (buffer.channels.size() != channelCount())
        throw AudioFileError(AudioFileError::Step::reading, AVERROR(EINVAL));
    if (!fill(buffer.frameCapacity))
        return;
    std::vector<void*> planes;
    for (std::vector<float>& channel : buffer.channels)
        planes.push_back(channel.data());
    // Takes what is there, up to the capacity: with 1,000 frames left and room for 4,096, this
    // read gives 1,000 and the next one 0.
    const int taken = ffmpeg::api().av_audio_fifo_read(state_->fifo, planes.data(), buffer.frameCapacity);
    AudioFileError::check(taken, AudioFileError::Step::reading);
    buffer.frameLength = taken;
}

} // namespace keldra
