#pragma once

#include <QString>

#include <stdexcept>

namespace keldra {

// A failure of the recorder itself, with its code in the domain "AudioRecorder"; what() is the
// sentence for the user.
class AudioRecorderError : public std::runtime_error {
public:
    AudioRecorderError(int code, const QString& description)
        : std::runtime_error(description.toStdString()), code_(code) {}

    static inline const QString domain = QStringLiteral("AudioRecorder");
    int code() const { return code_; }

private:
    int code_;
};

} // namespace keldra
