#pragma once

#include "core/Error.h"

namespace keldra {

// A failure of the audio file reader or writer: which step failed and FFmpeg's reason for it.
class AudioFileError : public Error {
public:
    enum class Step { openForReading, reading, openForWriting, writing };

    AudioFileError(Step step, int averror);
    // Throws for a negative FFmpeg result.
    static void check(int averror, Step step);
    // Throws when FFmpeg's libraries cannot be opened.
    static void checkLibraries(Step step);

    Step step() const { return step_; }
    int averror() const { return averror_; }
    QString userMessage() const override;

private:
    Step step_;
    int averror_;
};

} // namespace keldra
