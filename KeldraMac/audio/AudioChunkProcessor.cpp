#include "audio/AudioChunkProcessor.h"

namespace keldra {

namespace {

std::optional<QString>& storedAccountKey()
{
    static std::optional<QString> key;
    return key;
}

} // namespace

const std::optional<QString>& AudioChunkProcessor::accountKey()
{
    return storedAccountKey();
}

void AudioChunkProcessor::setAccountKey(std::optional<QString> key)
{
    storedAccountKey() = std::move(key);
}

} // namespace keldra
