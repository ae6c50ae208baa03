#pragma once

#include <QByteArrayView>

#include <atomic>
#include <cstdint>
#include <vector>

namespace keldra {

// Blocks of 16-bit mono samples passed from one capture thread to one reader thread. Both sides
// work on storage allocated at construction: a push copies, never allocates, locks or waits, so
// it is safe on a real-time capture callback. A block that does not fit is refused.
class AudioBlockRing {
public:
    struct Block {
        std::uint64_t order = 0;    // the caller's arrival number, to merge several rings
        std::uint64_t hostTime = 0;
        qsizetype sampleCount = 0;
    };

    AudioBlockRing(qsizetype sampleCapacity, qsizetype blockCapacity);
    AudioBlockRing(const AudioBlockRing&) = delete;
    AudioBlockRing& operator=(const AudioBlockRing&) = delete;

    // Producer side. Copies the block's whole samples (a trailing odd byte is left out, as
    // 16-bit PCM has no half sample); false when the ring has no room for it.
    bool push(QByteArrayView bytes, std::uint64_t hostTime, std::uint64_t order);

    // Reader side. The oldest block, if any, without taking it.
    const Block* front() const;
    // Copies the oldest block's samples to `into` (room for its sampleCount) and takes it.
    void pop(std::int16_t* into);

private:
    qsizetype freeSamples() const;

    // Blocks lie one after the other in samples_, so a block begins where the reader stands.
    // Positions count up for ever and are taken modulo the capacities.
    std::vector<std::int16_t> samples_;
    std::vector<Block> blocks_;
    std::uint64_t sampleWrite_ = 0; // producer only
    std::atomic<std::uint64_t> sampleRead_{0};
    std::atomic<std::uint64_t> blockWrite_{0};
    std::atomic<std::uint64_t> blockRead_{0};
};

} // namespace keldra
