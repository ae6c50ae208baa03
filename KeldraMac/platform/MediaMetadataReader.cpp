/*
 * Opens a media file through the FFmpeg function table, takes its creation tag and duration, and
 * closes it again.
 */
#include "platform/MediaMetadataReader.h"

#include "core/ServerDate.h"

#include <cmath>

#include "platform/Ffmpeg.h"

namespace keldra {

namespace {

std::optional<Timestamp> creationTime(const AVFormatContext& format)
{
    const AVDictionaryEntry* tag = ffmpeg::api().av_dict_get(format.metadata, "creation_time", nullptr, 0);
    if (!tag || !tag->value)
        return std::nullopt;
    return parseServerDate(QString::fromUtf8(tag->value));
}

} // namespace

MediaMetadata MediaMetadataReader::read(const QString& path)
{
    AVFormatContext* format = nullptr;
    // load() must come first, since the short circuit keeps api() from being used when loading
    // failed.
    if (!ffmpeg::load() || ffmpeg::api().avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return {};
    MediaMetadata metadata;
    metadata.creationDate = creationTime(*format);
    // The duration counts units of 1/AV_TIME_BASE second: 90500000 becomes 90.5. A failed probe
    // still keeps the creation date.
    if (ffmpeg::api().avformat_find_stream_info(format, nullptr) >= 0 && format->duration != AV_NOPTS_VALUE) {
        const double seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        if (std::isfinite(seconds) && seconds > 0)
            metadata.durationSeconds = seconds;
    }
    ffmpeg::api().avformat_close_input(&format);
    return metadata;
}

} // namespace keldra
