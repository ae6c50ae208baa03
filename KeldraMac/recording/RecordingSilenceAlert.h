#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Warns five minutes before a recording stops by itself (ten minutes without speech, four hours in
// all) and stops it when a limit is reached.
class RecordingSilenceAlert {
public:
    // Also the reason of an automatic stop. Raw values "noSpeech" and "timeLimit".
    enum class Warning { noSpeech, timeLimit };

    static QString toRaw(Warning warning);
    static std::optional<Warning> fromRaw(const QString& raw);
};

} // namespace keldra
