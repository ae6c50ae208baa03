#pragma once

#include "core/Error.h"

namespace keldra {

// The recording file could not be created or opened; carries the system's reason.
class RecordingFileError : public Error {
public:
    explicit RecordingFileError(QString reason);
    QString userMessage() const override;

private:
    QString reason_;
};

} // namespace keldra
