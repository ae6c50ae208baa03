/*
 * Puts a fixed sentence before the stored reason to form the user's message.
 */
#include "audio/RecordingFileError.h"

namespace keldra {

RecordingFileError::RecordingFileError(QString reason)
    : reason_(std::move(reason))
{
}

QString RecordingFileError::userMessage() const
{
    return QStringLiteral("The recording file could not be created: ") + reason_;
}

} // namespace keldra
