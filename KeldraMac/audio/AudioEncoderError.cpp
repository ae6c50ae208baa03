/*
 * Maps the stored failure case to the fixed English sentence shown to the user.
 */
#include "audio/AudioEncoderError.h"

namespace keldra {

QString AudioEncoderError::userMessage() const
{
    switch (case_) {
    case Case::invalidOutputFormat:
        return QStringLiteral("Failed to create AAC output format");
    case Case::bufferCreationFailed:
        return QStringLiteral("Failed to create audio buffer for encoding");
    case Case::emptySource:
        return QStringLiteral("Source WAV file is empty");
    case Case::noFramesWritten:
        return QStringLiteral("AAC encoding produced no output frames");
    }
    // Reached only by a value outside the enum; the switch has no default label.
    return {};
}

} // namespace keldra
