#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Cuts captured audio into chunks on disk. For now only the account whose recordings folder new
// chunks go to. Main thread only.
class AudioChunkProcessor {
public:
    static const std::optional<QString>& accountKey();
    static void setAccountKey(std::optional<QString> key);
};

} // namespace keldra
