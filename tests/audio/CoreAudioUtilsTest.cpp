/*
 * Checks the names, descriptions and device choices that CoreAudioUtils and AudioDevice derive
 * from a list of devices, and the resampling done by LazyConverter. The device tests fill a
 * FakeAudioHardware, set its default device ids and compare the text or device that comes back,
 * with missing names, rates, streams and ids among the cases. The converter tests feed generated
 * sine blocks through one converter in several calls, because its first call settles the input
 * format for the later ones.
 */
#include "FakeAudioHardware.h"

#include "audio/AudioDevice.h"
#include "audio/CoreAudioUtils.h"
#include "audio/LazyConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace keldra {
namespace {

using test::FakeAudioHardware;

// The headphones flag outranks the transport, even when there is no transport at all, as the last
// two rows show. Several transports share a name, and both an unlisted transport and a missing one
// give "unknown".
TEST(CoreAudioUtilsTest, TransportNamesWithHeadphonesWinning)
{
    const std::tuple<std::optional<AudioTransport>, bool, const char*> cases[] = {
        {AudioTransport::builtIn, false, "built-in"},
        {AudioTransport::airPlay, false, "airplay"},
        {AudioTransport::bluetooth, false, "bluetooth"},
        {AudioTransport::bluetoothLE, false, "bluetooth"},
        {AudioTransport::displayPort, false, "display"},
        {AudioTransport::hdmi, false, "display"},
        {AudioTransport::usb, false, "usb"},
        {AudioTransport::virtual_, false, "virtual"},
        {AudioTransport::aggregate, false, "virtual"},
        {AudioTransport::other, false, "unknown"},
        {std::nullopt, false, "unknown"},
        {AudioTransport::usb, true, "headphones"},
        {std::nullopt, true, "headphones"},
    };
    for (const auto& [transport, headphones, expected] : cases)
        EXPECT_EQ(CoreAudioUtils::transportName(transport, headphones), QString::fromLatin1(expected));
}

TEST(CoreAudioUtilsTest, DescribesFormatsDevicesAndTheEnvironment)
{
    // The rate is cut to whole hertz, not rounded: 48000.9 prints as 48000. The last two values in
    // the braces are the float flag and the planar flag, so true and false give "f32 interleaved".
    EXPECT_EQ(CoreAudioUtils::describe({48000.9, 2, 32, true, false}), QStringLiteral("48000Hz 2ch f32 interleaved"));
    EXPECT_EQ(CoreAudioUtils::describe({16000, 1, 16, false, true}), QStringLiteral("16000Hz 1ch i16 planar"));

    FakeAudioHardware hardware;
    hardware.addMicrophone(3, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    auto& speakers = hardware.addSpeakers(7, QStringLiteral("speakers"), QStringLiteral("Speakers"));
    speakers.isHeadphones = true; // the device line leaves headphones out
    speakers.nominalRate = 44100.7;
    hardware.addSpeakers(9, QStringLiteral("hdmi"), QString(), AudioTransport::hdmi).nominalRate = std::nullopt;
    // back() is the HDMI device added just above. It now lacks a name, a nominal rate and an
    // output stream, which the describeDevice() check further down needs.
    hardware.devices.back().name = std::nullopt;
    hardware.devices.back().outputStream = std::nullopt;
    hardware.defaultOutput = 7;
    hardware.defaultInput = 0; // the server's "no device"
    // The first list holds the processes playing and the second those capturing. The names are out
    // of order on purpose: the result must list them sorted, as "firefox,pid?,zoom".
    hardware.processList = {{QStringLiteral("zoom"), QStringLiteral("pid?"), QStringLiteral("firefox")},
        {QStringLiteral("zoom")}};

    EXPECT_EQ(CoreAudioUtils::audioEnvironment(hardware),
        (CoreAudioUtils::Fields{
            {QStringLiteral("outputDevice"),
                QStringLiteral("Speakers [built-in, id 7, nominal 44100Hz, stream 48000Hz 2ch f32 interleaved]")},
            {QStringLiteral("inputDevice"), QStringLiteral("none")},
            {QStringLiteral("processesPlaying"), QStringLiteral("firefox,pid?,zoom")},
            {QStringLiteral("processesCapturing"), QStringLiteral("zoom")},
        }));

    CoreAudioUtils::Fields fields;
    // Each missing part has its own placeholder: "?" for the name and for the nominal rate, "none"
    // for the stream. The microphone asked about as an output also reports "none", as it has no
    // stream in that direction.
    CoreAudioUtils::describeDevice(hardware, 9, AudioScope::output, QStringLiteral("d"), fields);
    CoreAudioUtils::describeDevice(hardware, 3, AudioScope::output, QStringLiteral("micAsOutput"), fields);
    EXPECT_EQ(fields.value(QStringLiteral("d")), QStringLiteral("? [display, id 9, nominal ?, stream none]"));
    EXPECT_EQ(fields.value(QStringLiteral("micAsOutput")), QStringLiteral("USB Mic [usb, id 3, nominal 48000Hz, stream none]"));
}

TEST(CoreAudioUtilsTest, RoutesAndDeviceLookups)
{
    FakeAudioHardware hardware;
    hardware.addMicrophone(3, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    hardware.addSpeakers(7, QStringLiteral("phones"), QStringLiteral("Phones")).isHeadphones = true;
    hardware.addSpeakers(8, QStringLiteral("nameless"), QString(), AudioTransport::bluetooth);
    hardware.devices.back().name = std::nullopt;

    // Lookup goes by UID. "Phones" is the display name of the same device and differs from its UID
    // in case, so neither a match by name nor one that ignores case would pass.
    EXPECT_EQ(CoreAudioUtils::deviceID(hardware, QStringLiteral("phones")), 7u);
    EXPECT_EQ(CoreAudioUtils::deviceID(hardware, QStringLiteral("Phones")), std::nullopt);

    const QString fallback = QStringLiteral("Unknown");
    // The fallback stands in for the name alone: device 8 has no name but keeps its "bluetooth"
    // route. Device 7 counts as headphones only when asked about as an output; as an input it
    // reports its transport, "built-in".
    const std::tuple<std::optional<AudioDeviceID>, bool, SourceDevice> cases[] = {
        {std::nullopt, true, {fallback, QStringLiteral("unknown")}},
        {7, true, {QStringLiteral("Phones"), QStringLiteral("headphones")}},
        {7, false, {QStringLiteral("Phones"), QStringLiteral("built-in")}},
        {8, true, {fallback, QStringLiteral("bluetooth")}},
        {3, false, {QStringLiteral("USB Mic"), QStringLiteral("usb")}},
    };
    for (const auto& [device, isOutput, expected] : cases)
        EXPECT_EQ(CoreAudioUtils::routeInfo(hardware, device, isOutput, fallback), expected) << device.value_or(0);
}

// The UID decides what is left out. Devices 6 and 4 go because of the aggregate names in their
// UIDs, for device 4 even after a leading "x-". The match is case-sensitive, so device 8 with its
// capital "Com" stays. The speakers are no input. What remains keeps the order 5, 2, 8, which
// sorting by id would change.
TEST(AudioDeviceTest, ListLeavesOutAggregatesAndKeepsTheServersOrder)
{
    FakeAudioHardware hardware;
    hardware.addMicrophone(5, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    hardware.addMicrophone(6, QStringLiteral("com.keldra.system-audio-aggregate-1"), QStringLiteral("Ours"));
    hardware.addMicrophone(2, QStringLiteral("built-in"), QStringLiteral("Built-in"));
    hardware.addMicrophone(4, QStringLiteral("x-CADefaultDeviceAggregate-9"), QStringLiteral("System's"));
    hardware.addMicrophone(8, QStringLiteral("Com.keldra.system-audio-aggregate"), QStringLiteral("Other case"));
    hardware.addSpeakers(9, QStringLiteral("speakers"), QStringLiteral("Speakers"));

    const std::vector<AudioDevice> devices = AudioDevice::inputDevices(hardware);
    QStringList uids;
    for (const AudioDevice& device : devices) {
        EXPECT_EQ(device.id, device.uid);
        EXPECT_EQ(device.portType, QStringLiteral("macAudio"));
        uids.append(device.uid);
    }
    EXPECT_EQ(uids, (QStringList{QStringLiteral("usb-mic"), QStringLiteral("built-in"),
                        QStringLiteral("Com.keldra.system-audio-aggregate")}));

    // The default input's listed device, else the first.
    const std::pair<std::optional<AudioDeviceID>, QString> cases[] = {
        {2, QStringLiteral("built-in")},
        {9, QStringLiteral("usb-mic")},  // listed nowhere
        {77, QStringLiteral("usb-mic")}, // no UID
        {0, QStringLiteral("usb-mic")},
        {std::nullopt, QStringLiteral("usb-mic")},
    };
    // The default id is turned into a UID and then looked up in the list, so it can fail at either
    // step: device 9 has a UID but isn't listed, and 77 has none. Both end at the first listed
    // device.
    for (const auto& [defaultInput, expected] : cases) {
        hardware.defaultInput = defaultInput;
        EXPECT_EQ(AudioDevice::defaultInput(devices, hardware)->uid, expected) << defaultInput.value_or(0);
    }
    // With an empty list there is no first device to fall back on, so the result is empty.
    EXPECT_EQ(AudioDevice::defaultInput({}, hardware), std::nullopt);
}

// Makes interleaved samples with a 440 Hz tone of amplitude 0.5 on one channel and silence on the
// others. With two channels and loudChannel 1, frame 3 is written at index 3 * 2 + 1 = 7.
std::vector<float> sine(double rate, std::uint32_t channels, std::int64_t frames, std::uint32_t loudChannel)
{
    std::vector<float> samples(std::size_t(frames * channels), 0.0f);
    for (std::int64_t frame = 0; frame < frames; ++frame)
        samples[std::size_t(frame * channels + loudChannel)] =
            float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(frame) / rate));
    return samples;
}

// Reads the bytes as 16-bit samples and returns their level relative to full scale, so 1 is the
// loudest. Empty input gives 0 instead of a division by zero.
double rms(const QByteArray& pcm)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) / 32767 : 0;
}

TEST(LazyConverterTest, ConvertsToSixteenKilohertzMonoWithinTheCapacity)
{
    LazyConverter converter;
    QByteArray out;
    // Speech on the right channel only still comes through: every channel is mixed down.
    std::int64_t total = 0;
    for (int call = 0; call < 4; ++call) {
        const std::vector<float> samples = sine(48000, 2, 4096, 1);
        const qsizetype before = out.size();
        // Going from 48000 to 16000 Hz turns 4096 frames into 1365 and a third, hence the capacity
        // of 1365 frames, or 2730 bytes of 16-bit mono. Output is appended to what earlier calls
        // left, so the test measures growth and not size.
        ASSERT_TRUE(converter.convert({samples.data(), 4096, 2, 48000, 0}, 1365, out));
        EXPECT_LE(out.size() - before, 2730);
        total += out.size() - before;
    }
    EXPECT_GT(total, 4 * 2730 - 200) << "the converter's delay holds back only a few frames";
    // Skips the first 400 samples, where the converter is still starting up. A tone of amplitude
    // 0.5 averaged with a silent channel has a level near 0.18, well above the bound, whereas
    // taking just the left channel would give about 0.
    EXPECT_GT(rms(out.mid(800)), 0.1);

    // The converter stays the one made first: another channel count would be read past its end.
    const std::vector<float> mono = sine(48000, 1, 4096, 0);
    // A snapshot to show that a refused call leaves the output as it was, with nothing appended or
    // cut.
    const QByteArray kept = out;
    EXPECT_FALSE(converter.convert({mono.data(), 4096, 1, 48000, 0}, 1365, out));
    EXPECT_EQ(out, kept);
    EXPECT_EQ(converter.lastError(), QStringLiteral("1 channels where the converter takes 2"));
    // The channel count matches again here, so it is the capacity of zero frames that gets the
    // call refused.
    EXPECT_FALSE(converter.convert({mono.data(), 4096, 2, 48000, 0}, 0, out));
}

// The first block has a rate of 0, so no converter can be made, and that outcome is final: the
// second block would be valid by itself but is refused too, and the error still speaks of the
// first format. A caller that wants another try needs a new LazyConverter.
TEST(LazyConverterTest, NoConverterForAnUnusableFormatEver)
{
    LazyConverter converter;
    QByteArray out;
    const std::vector<float> samples = sine(48000, 1, 480, 0);
    EXPECT_FALSE(converter.convert({samples.data(), 480, 1, 0, 0}, 160, out));
    EXPECT_FALSE(converter.convert({samples.data(), 480, 1, 48000, 0}, 160, out)) << "made once, kept";
    EXPECT_EQ(converter.lastError(), QStringLiteral("no converter from the first format"));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
} // namespace keldra
