/*
 * Passes audio blocks between two threads through two circular arrays, one for samples and one for
 * block records. The producer copies the samples first and then publishes the record, and the
 * reader looks with front, copies with pop and gives the room back. Atomic counters with release
 * and acquire order take the place of a lock.
 */
#include "audio/AudioBlockRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace keldra {

// Input bytes are little-endian samples, copied as they stand.
static_assert(std::endian::native == std::endian::little);

// At least one element each, so that the modulo by the capacity never divides by zero.
AudioBlockRing::AudioBlockRing(qsizetype sampleCapacity, qsizetype blockCapacity)
    : samples_(std::size_t(std::max<qsizetype>(sampleCapacity, 1)))
    , blocks_(std::size_t(std::max<qsizetype>(blockCapacity, 1)))
{
}

qsizetype AudioBlockRing::freeSamples() const
{
    return qsizetype(samples_.size() - (sampleWrite_ - sampleRead_.load(std::memory_order_acquire)));
}

bool AudioBlockRing::push(QByteArrayView bytes, std::uint64_t hostTime, std::uint64_t order)
{
    const qsizetype count = bytes.size() / 2;
    const std::uint64_t blockWrite = blockWrite_.load(std::memory_order_relaxed);
    // A block without samples still needs a free record, and one larger than the whole sample
    // array never fits.
    if (blockWrite - blockRead_.load(std::memory_order_acquire) >= blocks_.size() || count > freeSamples())
        return false;

    if (count > 0) {
        const std::size_t capacity = samples_.size();
        const std::size_t at = std::size_t(sampleWrite_ % capacity);
        // A block may run over the array's end. With capacity 8, write position 14 and 4 samples,
        // it starts at 6, puts 2 there and the other 2 at the beginning.
        const std::size_t first = std::min(std::size_t(count), capacity - at);
        std::memcpy(samples_.data() + at, bytes.data(), first * 2);
        std::memcpy(samples_.data(), bytes.data() + first * 2, (std::size_t(count) - first) * 2);
        sampleWrite_ += std::uint64_t(count);
    }

    blocks_[std::size_t(blockWrite % blocks_.size())] = Block{order, hostTime, count};
    // Published last: a reader that sees the new count also sees the record and its samples.
    blockWrite_.store(blockWrite + 1, std::memory_order_release);
    return true;
}

// The pointer is good until pop, after which the producer may reuse the record.
const AudioBlockRing::Block* AudioBlockRing::front() const
{
    const std::uint64_t blockRead = blockRead_.load(std::memory_order_relaxed);
    if (blockRead == blockWrite_.load(std::memory_order_acquire))
        return nullptr;
    return &blocks_[std::size_t(blockRead % blocks_.size())];
}

// Checks for no empty ring, so call it only after front has returned a block.
void AudioBlockRing::pop(std::int16_t* into)
{
    const std::uint64_t blockRead = blockRead_.load(std::memory_order_relaxed);
    const qsizetype count = blocks_[std::size_t(blockRead % blocks_.size())].sampleCount;
    const std::uint64_t sampleRead = sampleRead_.load(std::memory_order_relaxed);

    if (count > 0) {
        const std::size_t capacity = samples_.size();
        const std::size_t at = std::size_t(sampleRead % capacity);
        const std::size_t first = std::min(std::size_t(count), capacity - at);
        std::memcpy(into, samples_.data() + at, first * 2);
        std::memcpy(into + first, samples_.data(), (std::size_t(count) - first) * 2);
    }

    sampleRead_.store(sampleRead + std::uint64_t(count), std::memory_order_release);
    // Released after the sample position, so a producer that sees the free record also sees the
    // free samples.
    blockRead_.store(blockRead + 1, std::memory_order_release);
}

} // namespace keldra
