/*
 * Encodes float planes to AAC as they arrive: write() queues frames in a FIFO, encodeQueued() cuts
 * them into frames of the encoder's size, and drain() hands the finished packets to the muxer. The
 * constructor sets up encoder, stream and file header in an order the later steps depend on.
 * finish() must come last and once, since it flushes the encoder and closes the file. The calls
 * share State and its running timestamp without a lock, so they must not overlap.
 */
#include "platform/AudioFileWriter.h"

#include "platform/AudioFileError.h"

#include <cmath>
#include <limits>

#include "platform/Ffmpeg.h"

namespace keldra {

struct AudioFileWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t nextPts = 0;

    // Throws before any FFmpeg call is made; the destructor, which needs the libraries, then does
    // not run.
    State() { AudioFileError::checkLibraries(AudioFileError::Step::openForWriting); }
    ~State()
    {
        ffmpeg::api().av_packet_free(&packet);
        ffmpeg::api().av_frame_free(&frame);
        ffmpeg::api().av_audio_fifo_free(fifo);
        ffmpeg::api().avcodec_free_context(&encoder);
        // The file is still open here only if finish() did not get as far as closing it.
        // avformat_free_context() would not close it.
        if (format && format->pb)
            ffmpeg::api().avio_closep(&format->pb);
        ffmpeg::api().avformat_free_context(format);
    }
};

namespace {

constexpr auto opening = AudioFileError::Step::openForWriting;
constexpr auto writing = AudioFileError::Step::writing;

// A whole, positive rate an int holds, else 0.
int wholeRate(double sampleRate)
{
    // The range is tested before the cast, which is undefined for a double that an int cannot
    // hold. 44100.0 gives 44100; 44100.5, 0 and NaN give 0.
    if (!std::isfinite(sampleRate) || sampleRate < 1
        || sampleRate > std::numeric_limits<int>::max() || std::floor(sampleRate) != sampleRate)
        return 0;
    return static_cast<int>(sampleRate);
}

} // namespace

AudioFileWriter::AudioFileWriter(const QString& path, const Settings& settings)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    // The encoder's own statistics ("Qavg: …") would reach the user's console on every recording;
    // its failures come back as error codes.
    ffmpeg::api().av_log_set_level(AV_LOG_ERROR);
    // Past this test wholeRate() cannot return 0, so the time base below has a valid denominator.
    if (!canEncode(settings.channelCount, settings.sampleRate))
        throw AudioFileError(opening, AVERROR(EINVAL));
    const int rate = wholeRate(settings.sampleRate);
    const AVCodec* codec = ffmpeg::api().avcodec_find_encoder_by_name("aac");
    if (!codec)
        throw AudioFileError(opening, AVERROR_ENCODER_NOT_FOUND);
    const QByteArray file = path.toUtf8();
    AudioFileError::check(
        ffmpeg::api().avformat_alloc_output_context2(&s.format, nullptr, "ipod", file.constData()), opening);
    s.encoder = ffmpeg::api().avcodec_alloc_context3(codec);
    if (!s.encoder)
        throw AudioFileError(opening, AVERROR(ENOMEM));
    s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.encoder->sample_rate = rate;
    ffmpeg::api().av_channel_layout_default(&s.encoder->ch_layout, static_cast<int>(settings.channelCount));
    s.encoder->bit_rate = settings.bitRate;
    s.encoder->time_base = AVRational{1, rate};
    // Such a container keeps the codec's setup data in its header rather than in the packets. The
    // encoder must know this before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AudioFileError::check(ffmpeg::api().avcodec_open2(s.encoder, codec, nullptr), opening);
    s.stream = ffmpeg::api().avformat_new_stream(s.format, nullptr);
    if (!s.stream)
        throw AudioFileError(opening, AVERROR(ENOMEM));
    s.stream->time_base = s.encoder->time_base;
    // Copied after the encoder is opened, because opening it produces the setup data and the
    // frame_size used below.
    AudioFileError::check(ffmpeg::api().avcodec_parameters_from_context(s.stream->codecpar, s.encoder), opening);
    s.fifo = ffmpeg::api().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.encoder->ch_layout.nb_channels,
                                 s.encoder->frame_size);
    s.frame = ffmpeg::api().av_frame_alloc();
    s.packet = ffmpeg::api().av_packet_alloc();
    if (!s.fifo || !s.frame || !s.packet)
        throw AudioFileError(opening, AVERROR(ENOMEM));
    // The file is opened only once the encoder is ready, so settings the encoder refuses neither
    // create a file nor truncate an existing one.
    AudioFileError::check(ffmpeg::api().avio_open(&s.format->pb, file.constData(), AVIO_FLAG_WRITE), opening);
    AudioFileError::check(ffmpeg::api().avformat_write_header(s.format, nullptr), opening);
}

AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::write(const AudioPCMBuffer& buffer)
{
    State& s = *state_;
    if (buffer.channels.size() != static_cast<std::size_t>(s.encoder->ch_layout.nb_channels)
        || buffer.frameLength < 0 || buffer.frameLength > buffer.frameCapacity)
        throw AudioFileError(writing, AVERROR(EINVAL));
    std::vector<void*> planes;
    // The FIFO only reads from these planes; the cast is there because its interface takes
    // non-const pointers.
    for (const std::vector<float>& channel : buffer.channels)
        planes.push_back(const_cast<float*>(channel.data()));
    const int written = ffmpeg::api().av_audio_fifo_write(s.fifo, planes.data(), buffer.frameLength);
    AudioFileError::check(written, writing);
    // Only full frames go out here. With a frame size of 1,024, a buffer of 1,500 leaves 476
    // queued; a second one makes 1,976 and leaves 952, which finish() sends as the short last
    // frame.
    encodeQueued(s.encoder->frame_size);
}

void AudioFileWriter::finish()
{
    State& s = *state_;
    // The encoder takes a short last frame; then an empty send flushes it.
    encodeQueued(1);
    AudioFileError::check(ffmpeg::api().avcodec_send_frame(s.encoder, nullptr), writing);
    // The flushed packets must reach the muxer before the trailer, which completes the file's
    // index of them.
    drain();
    AudioFileError::check(ffmpeg::api().av_write_trailer(s.format), writing);
    // Closing here rather than in the destructor lets a failed last write be reported; the pointer
    // becomes null, so the destructor does not close it again.
    AudioFileError::check(ffmpeg::api().avio_closep(&s.format->pb), writing);
}

// Sends whole encoder frames while at least `minimum` frames are queued.
void AudioFileWriter::encodeQueued(int minimum)
{
    State& s = *state_;
    // The second test stops the loop on an empty queue even for a minimum of 0.
    while (ffmpeg::api().av_audio_fifo_size(s.fifo) >= minimum && ffmpeg::api().av_audio_fifo_size(s.fifo) > 0) {
        const int count = std::min(ffmpeg::api().av_audio_fifo_size(s.fifo), s.encoder->frame_size);
        s.frame->nb_samples = count;
        s.frame->format = s.encoder->sample_fmt;
        s.frame->sample_rate = s.encoder->sample_rate;
        AudioFileError::check(
            ffmpeg::api().av_channel_layout_copy(&s.frame->ch_layout, &s.encoder->ch_layout), writing);
        // The buffer's size follows from the count, format and layout set above. They are set on
        // each pass because the unref below clears them.
        AudioFileError::check(ffmpeg::api().av_frame_get_buffer(s.frame, 0), writing);
        const int taken = ffmpeg::api().av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.frame->data), count);
        // Timestamps count frames, matching the encoder's time base of 1/rate: full frames of
        // 1,024 start at 0, 1,024 and 2,048.
        s.frame->pts = s.nextPts;
        s.nextPts += count;
        // A failed FIFO read is carried on as the result, so the frame is released before either
        // error is thrown.
        const int sent = taken < 0 ? taken : ffmpeg::api().avcodec_send_frame(s.encoder, s.frame);
        ffmpeg::api().av_frame_unref(s.frame);
        AudioFileError::check(sent, writing);
        drain();
    }
}

// Writes every packet the encoder has ready.
void AudioFileWriter::drain()
{
    State& s = *state_;
    int received = 0;
    while ((received = ffmpeg::api().avcodec_receive_packet(s.encoder, s.packet)) >= 0) {
        // Writing the header may have changed the stream's time base, so the two can differ by
        // now.
        ffmpeg::api().av_packet_rescale_ts(s.packet, s.encoder->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // pass without an unref.
        AudioFileError::check(ffmpeg::api().av_interleaved_write_frame(s.format, s.packet), writing);
    }
    // EAGAIN means the encoder wants more input, EOF that it is fully flushed; both end the loop
    // normally.
    if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
        AudioFileError::check(received, writing);
}

bool AudioFileWriter::canEncode(std::uint32_t channelCount, double sampleRate)
{
    return wholeRate(sampleRate) != 0 && channelCount >= 1 && channelCount <= 8;
}

std::vector<std::int64_t> AudioFileWriter::applicableEncodeBitRates(std::uint32_t channelCount,
                                                                    double sampleRate)
{
    static constexpr std::int64_t usualRates[] = {8000,   16000,  24000,  32000,  40000,
                                                  48000,  56000,  64000,  80000,  96000,
                                                  112000, 128000, 160000, 192000, 224000,
                                                  256000, 320000, 384000, 448000, 512000};
    if (!canEncode(channelCount, sampleRate) || !ffmpeg::load() || !ffmpeg::api().avcodec_find_encoder_by_name("aac"))
        return {};
    // At 16,000 Hz mono this gives 96,000, so the list ends with 96,000 itself; at 44,100 Hz mono
    // it gives 264,600 and the list ends at 256,000. The 64-bit first factor keeps the product
    // from overflowing.
    const std::int64_t ceiling = std::int64_t{6144} * channelCount * wholeRate(sampleRate) / 1024;
    std::vector<std::int64_t> rates;
    for (std::int64_t candidate : usualRates) {
        if (candidate <= ceiling)
            rates.push_back(candidate);
    }
    return rates;
}

} // namespace keldra
