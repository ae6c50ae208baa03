#include "platform/AudioFileReader.h"

#include "platform/AudioFileError.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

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

    ~State()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_audio_fifo_free(fifo);
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

AudioFileReader::AudioFileReader(const QString& path) : state_(std::make_unique<State>())
{
    constexpr auto opening = AudioFileError::Step::openForReading;
    State& s = *state_;
    // Only WAV is taken: anything else fails here rather than being guessed at.
    const AVInputFormat* wav = av_find_input_format("wav");
    AudioFileError::check(avformat_open_input(&s.format, path.toUtf8().constData(), wav, nullptr), opening);
    AudioFileError::check(avformat_find_stream_info(s.format, nullptr), opening);
    const AVCodec* codec = nullptr;
    s.streamIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AudioFileError::check(s.streamIndex, opening);
    s.decoder = avcodec_alloc_context3(codec);
    if (!s.decoder)
        throw AudioFileError(opening, AVERROR(ENOMEM));
    AudioFileError::check(avcodec_parameters_to_context(s.decoder, s.format->streams[s.streamIndex]->codecpar),
          opening);
    AudioFileError::check(avcodec_open2(s.decoder, codec, nullptr), opening);
    if (s.decoder->sample_rate <= 0 || s.decoder->ch_layout.nb_channels <= 0)
        throw AudioFileError(opening, AVERROR_INVALIDDATA);
    AudioFileError::check(swr_alloc_set_opts2(&s.resampler, &s.decoder->ch_layout, AV_SAMPLE_FMT_FLTP,
                              s.decoder->sample_rate, &s.decoder->ch_layout,
                              s.decoder->sample_fmt, s.decoder->sample_rate, 0, nullptr),
          opening);
    AudioFileError::check(swr_init(s.resampler), opening);
    s.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.decoder->ch_layout.nb_channels, 4096);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.fifo || !s.packet || !s.frame)
        throw AudioFileError(opening, AVERROR(ENOMEM));
}

AudioFileReader::~AudioFileReader() = default;

std::optional<double> AudioFileReader::mediaDuration(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->duration != AV_NOPTS_VALUE
        && format->duration >= 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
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
    return av_rescale_q(stream->duration, stream->time_base, AVRational{1, state_->decoder->sample_rate});
}

// Decodes until the FIFO holds the frames asked for or the file ends; false when nothing is left.
bool AudioFileReader::fill(int frames)
{
    State& s = *state_;
    constexpr auto reading = AudioFileError::Step::reading;
    while (!s.ended && av_audio_fifo_size(s.fifo) < frames) {
        const int read = av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            s.ended = true;
            AudioFileError::check(avcodec_send_packet(s.decoder, nullptr), reading);
        } else {
            AudioFileError::check(read, reading);
            const bool ours = s.packet->stream_index == s.streamIndex;
            const int sent = ours ? avcodec_send_packet(s.decoder, s.packet) : 0;
            av_packet_unref(s.packet);
            AudioFileError::check(sent, reading);
        }
        int received = 0;
        while ((received = avcodec_receive_frame(s.decoder, s.frame)) >= 0) {
            const int count = s.frame->nb_samples;
            AudioFileError::check(av_audio_fifo_realloc(s.fifo, av_audio_fifo_size(s.fifo) + count), reading);
            uint8_t** planes = nullptr;
            AudioFileError::check(av_samples_alloc_array_and_samples(&planes, nullptr,
                                                     s.decoder->ch_layout.nb_channels, count,
                                                     AV_SAMPLE_FMT_FLTP, 0),
                  reading);
            const int converted = swr_convert(s.resampler, planes, count,
                                              const_cast<const uint8_t**>(s.frame->extended_data),
                                              count);
            const int queued = converted > 0
                                   ? av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes),
                                                         converted)
                                   : converted;
            av_freep(&planes[0]);
            av_freep(&planes);
            av_frame_unref(s.frame);
            AudioFileError::check(queued, reading);
        }
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            AudioFileError::check(received, reading);
    }
    return av_audio_fifo_size(s.fifo) > 0;
}

void AudioFileReader::read(AudioPCMBuffer& buffer)
{
    buffer.frameLength = 0;
    if (buffer.channels.size() != channelCount())
        throw AudioFileError(AudioFileError::Step::reading, AVERROR(EINVAL));
    if (!fill(buffer.frameCapacity))
        return;
    std::vector<void*> planes;
    for (std::vector<float>& channel : buffer.channels)
        planes.push_back(channel.data());
    const int taken = av_audio_fifo_read(state_->fifo, planes.data(), buffer.frameCapacity);
    AudioFileError::check(taken, AudioFileError::Step::reading);
    buffer.frameLength = taken;
}

} // namespace keldra
