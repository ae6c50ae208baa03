#pragma once

#include "core/Error.h"

namespace keldra {

// The audio encoder's own failures; the file reader's and writer's errors pass through as they are.
class AudioEncoderError : public Error {
public:
    enum class Case { invalidOutputFormat, bufferCreationFailed, emptySource, noFramesWritten };

    explicit AudioEncoderError(Case errorCase) : case_(errorCase) {}

    Case errorCase() const { return case_; }
    QString userMessage() const override;

private:
    Case case_;
};

} // namespace keldra
