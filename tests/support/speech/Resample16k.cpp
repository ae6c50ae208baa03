// Build-time helper for the speech tests: turns espeak-ng's 16-bit mono WAV (22050 Hz) into the
// 16 kHz 16-bit mono WAV the recorder cuts. Usage: resample16k <in.wav> <out.wav>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// memcpy works at any offset, aligned or not. The four bytes are taken in the host's order, which
// agrees with WAV's on a little-endian machine.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void put32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void put16(std::string& out, std::uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resample16k <in.wav> <out.wav>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), {});
    // Stays 0 unless a "fmt " chunk comes before the data, since the loop ends at "data"; the
    // check after it then reports failure.
    int rate = 0;
    std::string pcm;
    // espeak-ng writes an unbounded data size when it streams: take what is there.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const std::uint32_t size = le32(wav, at + 4);
        if (id == "fmt ") {
            // The rate lies 12 bytes into the chunk: 8 of id and size, 2 of format tag, 2 of
            // channel count.
            rate = static_cast<int>(le32(wav, at + 12));
        } else if (id == "data") {
            // The loop condition keeps this subtraction from wrapping. With data at 36 in a
            // 1044-byte file, a claimed size of 0xFFFFFFFF is cut to 1000.
            pcm = wav.substr(at + 8, std::min<std::size_t>(size, wav.size() - at - 8));
            break;
        }
        at += 8 + size;
    }
    if (rate <= 0 || pcm.empty()) {
        std::fprintf(stderr, "resample16k: no 16-bit mono audio in %s\n", argv[1]);
        return 1;
    }

    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, 16000, &mono, AV_SAMPLE_FMT_S16, rate, 0, nullptr) < 0 ||
        swr_init(context) < 0) {
        std::fprintf(stderr, "resample16k: converter failed\n");
        return 1;
    }
    // Two bytes a sample; an odd last byte is dropped.
    const int inCount = static_cast<int>(pcm.size() / 2);
    // The library's figure is an upper bound, so the counts returned by swr_convert decide how
    // much is written out.
    std::vector<std::int16_t> out(static_cast<std::size_t>(swr_get_out_samples(context, inCount)) + 16);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* source = reinterpret_cast<const std::uint8_t*>(pcm.data());
    int made = swr_convert(context, &target, static_cast<int>(out.size()), &source, inCount);
    std::uint8_t* rest = target + made * 2;
    // A null input drains the samples the resampler holds back for its filter; without this call
    // the end of the sound would be lost.
    made += swr_convert(context, &rest, static_cast<int>(out.size()) - made, nullptr, 0);
    swr_free(&context);

    const auto bytes = static_cast<std::uint32_t>(made * 2);
    std::string file = "RIFF";
    // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    put32(file, 36 + bytes);
    file += "WAVEfmt ";
    put32(file, 16);
    put16(file, 1);
    put16(file, 1);
    put32(file, 16000);
    // Bytes a second: 16000 samples of 2 bytes.
    put32(file, 32000);
    put16(file, 2);
    put16(file, 16);
    file += "data";
    put32(file, bytes);
    file.append(reinterpret_cast<const char*>(out.data()), bytes);
    std::ofstream(argv[2], std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    return 0;
}
