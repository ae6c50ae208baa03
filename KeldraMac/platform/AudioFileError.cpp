/*
 * Pairs a failed step with its FFmpeg code: the check functions throw the pair, and userMessage()
 * joins the step's sentence with FFmpeg's text for the code.
 */
#include "platform/AudioFileError.h"

#include "platform/Ffmpeg.h"

namespace keldra {

namespace {

QString stepText(AudioFileError::Step step)
{
    switch (step) {
    case AudioFileError::Step::openForReading:
        return QStringLiteral("Could not open the audio file for reading");
    case AudioFileError::Step::reading:
        return QStringLiteral("Could not read the audio file");
    case AudioFileError::Step::openForWriting:
        return QStringLiteral("Could not create the audio file");
    case AudioFileError::Step::writing:
        return QStringLiteral("Could not write the audio file");
    }
    return {};
}

} // namespace

AudioFileError::AudioFileError(Step step, int averror) : step_(step), averror_(averror) {}

void AudioFileError::check(int averror, Step step)
{
    // Results of zero or more, such as a stream index or a frame count, pass, so callers can hand
    // over the return value as it is.
    if (averror < 0)
        throw AudioFileError(step, averror);
}

QString AudioFileError::userMessage() const
{
    // This text stands when the libraries cannot be loaded, because av_strerror is then not
    // called.
    char reason[AV_ERROR_MAX_STRING_SIZE] = "the FFmpeg libraries could not be loaded";
    if (const ffmpeg::Functions* av = ffmpeg::load())
        av->av_strerror(averror_, reason, sizeof reason);
    return stepText(step_) + QStringLiteral(" (") + QString::fromUtf8(reason) + QStringLiteral(").");
}

void AudioFileError::checkLibraries(Step step)
{
    if (!ffmpeg::load())
        throw AudioFileError(step, AVERROR(ENOSYS));
}

} // namespace keldra
