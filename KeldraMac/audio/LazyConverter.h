#pragma once

#include "audio/AudioHardware.h"

#include <QByteArray>
#include <QString>

#include <mutex>

struct SwrContext;

namespace keldra {

// One sample-rate converter from a capture format (interleaved float) to 16 kHz mono, 16-bit (the
// recording format) or 32-bit float samples, made on first use and kept: later calls reuse it
// whatever they pass.
class LazyConverter {
public:
    enum class Output { int16, float32 };

    explicit LazyConverter(Output output = Output::int16) : output_(output) {}
    ~LazyConverter();
    LazyConverter(const LazyConverter&) = delete;
    LazyConverter& operator=(const LazyConverter&) = delete;

    // Converts the buffer into mono samples of the output kind appended to out; at most
    // outputCapacity frames.
    // False when no converter could be made, the buffer has another channel count than the one
    // the converter was made for (it would read past the buffer), or the conversion failed (out is
    // then unchanged).
    bool convert(const MicTapBuffer& buffer, std::int64_t outputCapacity, QByteArray& out);
    // Output frames to offer convert() for one buffer, so that none of its frames is lost: the rate
    // ratio rounded up and one frame more for what the converter held back before. The server hands
    // fragments of a frame or two; rounded down, their capacity would be 0 and they would be
    // dropped. 0 for a buffer without frames or rate.
    static std::int64_t outputCapacity(const MicTapBuffer& buffer);
    // Why the last conversion failed, for the log; call it on the thread that converted.
    QString lastError() const;

private:
    SwrContext* converter(const MicTapBuffer& from);

    const Output output_;
    std::mutex lock_;
    SwrContext* converter_ = nullptr;
    bool created_ = false;
    std::uint32_t channels_ = 0;
    QString lastError_;
};

} // namespace keldra
