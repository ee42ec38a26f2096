// Feeds broken and extreme audio through each built VST 3 module, mono and stereo, as a host would
// pass it on from a faulty source: not-a-number, infinities, denormals, full-scale square waves
// and finite samples far past full scale. The outputs must stay finite (and within full scale
// where the plug-in clamps), and the plug-in must recover by itself: clean audio passes again, and
// silence afterwards settles to the plug-in's own noise floor without a new prepareToPlay.
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int badBlocks = 4;
constexpr int cleanBlocks = 8;
constexpr int silentBlocks = (int)(2.0 * sampleRate) / blockSize;
constexpr int quietBlocks = (int)(0.5 * sampleRate) / blockSize;

struct PluginCase
{
    const char* name;
    const char* bundle;
    bool clampsToFullScale;
    // Largest magnitude silence may settle to: Sorvane's hiss stays under -90 dBFS, Kestrum's and
    // Ondrel's dither (a step or two of 24 bits) under -120 dBFS.
    float quietFloor;
};

struct SignalCase
{
    const char* name;
    // Sample i of the bad blocks, for channel c.
    std::function<float(int i, int c)> sample;
};

const PluginCase plugins[] = {
    {"Sorvane", SORVANE_VST3_PATH, true, 3.1623e-5f},
    {"Kestrum", KESTRUM_VST3_PATH, true, 1.0e-6f},
    {"Ondrel", ONDREL_VST3_PATH, false, 1.0e-6f},
};

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet channels;
};

const LayoutCase layouts[] = {
    {"Mono", juce::AudioChannelSet::mono()},
    {"Stereo", juce::AudioChannelSet::stereo()},
};

const auto nan = std::numeric_limits<float>::quiet_NaN();
const auto infinity = std::numeric_limits<float>::infinity();
const auto denormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
const auto largest = std::numeric_limits<float>::max();

float clean(int i, int c)
{
    return 0.5f * std::sin(0.0575f * static_cast<float>(i) + c);
}

const SignalCase signals[] = {
    {"NaN", [](int, int) { return nan; }},
    {"NaNInCleanAudio", [](int i, int c) { return i % 97 == 13 ? nan : clean(i, c); }},
    {"PositiveInfinity", [](int, int) { return infinity; }},
    {"NegativeInfinity", [](int, int) { return -infinity; }},
    {"MixedInfinities", [](int i, int) { return i % 2 == 0 ? infinity : -infinity; }},
    {"Denormals", [](int i, int) { return i % 2 == 0 ? denormal : -denormal; }},
    {"FullScaleSquare", [](int i, int) { return (i / 64) % 2 == 0 ? 1.0f : -1.0f; }},
    {"FullScaleSquareOppositeChannels",
     [](int i, int c) { return ((i / 16) + c) % 2 == 0 ? 1.0f : -1.0f; }},
    {"LargestFloat", [](int, int) { return largest; }},
    {"NegativeLargestFloat", [](int, int) { return -largest; }},
    {"AlternatingHuge", [](int i, int) { return i % 2 == 0 ? 2.0e38f : -2.0e38f; }},
    {"HugeOppositeChannels", [](int, int c) { return c == 0 ? 2.0e38f : -2.0e38f; }},
    {"HugeSampleInQuietBlock",
     [](int i, int c) { return i == 100 ? largest : 0.01f * clean(i, c); }},
};

void PrintTo(const PluginCase& plugin, std::ostream* out)
{
    *out << plugin.name;
}
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}
void PrintTo(const SignalCase& signal, std::ostream* out)
{
    *out << signal.name;
}

using Param = std::tuple<PluginCase, LayoutCase, SignalCase>;

class BadAudioTest : public ::testing::TestWithParam<Param>
{
};

// The first sample that is not finite, or beyond full scale when the plug-in clamps; -1 if none.
int firstFault(const juce::AudioBuffer<float>& buffer, bool clamps)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample(c, i);
            if (!std::isfinite(sample) || (clamps && std::abs(sample) > 1.0f))
                return c * buffer.getNumSamples() + i;
        }
    return -1;
}

TEST_P(BadAudioTest, OutputStaysFiniteAndRecovers)
{
    const auto& [plugin, layout, signal] = GetParam();
    auto hosted = quorbell::test::loadVst3(plugin.bundle, sampleRate, blockSize);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& instance = *hosted.instance;
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(layout.channels);
    buses.outputBuses.add(layout.channels);
    ASSERT_TRUE(instance.setBusesLayout(buses));
    instance.prepareToPlay(sampleRate, blockSize);

    const int channels = layout.channels.size();
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    auto run = [&](auto&& sample)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, sample(i, c));
        instance.processBlock(buffer, midi);
    };
    auto expectNoFault = [&](const char* phase, int block)
    {
        const auto fault = firstFault(buffer, plugin.clampsToFullScale);
        EXPECT_EQ(fault, -1) << phase << " block " << block << ", sample " << fault << ": "
                             << buffer.getSample(fault / blockSize, fault % blockSize);
        return fault == -1;
    };

    for (int block = 0; block < badBlocks; ++block)
    {
        run(signal.sample);
        if (!expectNoFault("bad", block))
            break;
    }

    float cleanLevel = 0.0f;
    for (int block = 0; block < cleanBlocks; ++block)
    {
        run(clean);
        ASSERT_TRUE(expectNoFault("clean", block));
        cleanLevel = buffer.getRMSLevel(0, 0, blockSize);
    }
    // The clean tone comes through again, not silence.
    EXPECT_GT(cleanLevel, 0.05f);

    // One bad block straight after clean audio, then two seconds of silence: the plug-in settles
    // to its own floor by itself.
    run(signal.sample);
    expectNoFault("bad", badBlocks);
    float lastPeak = 0.0f;
    for (int block = 0; block < silentBlocks; ++block)
    {
        run([](int, int) { return 0.0f; });
        ASSERT_TRUE(expectNoFault("silent", block));
        if (block >= silentBlocks - quietBlocks)
            for (int c = 0; c < channels; ++c)
                lastPeak = std::max(lastPeak, buffer.getMagnitude(c, 0, blockSize));
    }
    EXPECT_LT(lastPeak, plugin.quietFloor);

    instance.releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Modules, BadAudioTest,
                         ::testing::Combine(::testing::ValuesIn(plugins),
                                            ::testing::ValuesIn(layouts),
                                            ::testing::ValuesIn(signals)),
                         [](const ::testing::TestParamInfo<Param>& info)
                         {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name + "_" +
                                    std::get<2>(info.param).name;
                         });
} // namespace
