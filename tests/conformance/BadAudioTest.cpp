// Feeds broken and extreme audio through each built VST 3 module, as a host would pass it on from
// a faulty source: not-a-number, infinities, denormals and full-scale square waves. The outputs
// must stay finite (and within full scale where the plug-in clamps), and the plug-in must pass
// clean audio again once clean blocks return.
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int badBlocks = 4;
constexpr int cleanBlocks = 8;

struct PluginCase
{
    const char* name;
    const char* bundle;
    bool clampsToFullScale;
};

struct SignalCase
{
    const char* name;
    // Sample i of the bad blocks, for channel c.
    std::function<float(int i, int c)> sample;
};

const PluginCase plugins[] = {
    {"Sorvane", SORVANE_VST3_PATH, true},
    {"Kestrum", KESTRUM_VST3_PATH, true},
    {"Ondrel", ONDREL_VST3_PATH, false},
};

const auto nan = std::numeric_limits<float>::quiet_NaN();
const auto infinity = std::numeric_limits<float>::infinity();
const auto denormal = std::numeric_limits<float>::denorm_min() * 1000.0f;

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
};

void PrintTo(const PluginCase& plugin, std::ostream* out)
{
    *out << plugin.name;
}
void PrintTo(const SignalCase& signal, std::ostream* out)
{
    *out << signal.name;
}

using Param = std::tuple<PluginCase, SignalCase>;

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
    const auto& [plugin, signal] = GetParam();
    auto hosted = quorbell::test::loadVst3(plugin.bundle, sampleRate, blockSize);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& instance = *hosted.instance;
    instance.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    auto run = [&](auto&& sample)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, sample(i, c));
        instance.processBlock(buffer, midi);
    };

    for (int block = 0; block < badBlocks; ++block)
    {
        run(signal.sample);
        const auto fault = firstFault(buffer, plugin.clampsToFullScale);
        EXPECT_EQ(fault, -1) << "bad block " << block << ", sample " << fault << ": "
                             << buffer.getSample(fault / blockSize, fault % blockSize);
        if (fault != -1)
            break;
    }

    float cleanLevel = 0.0f;
    for (int block = 0; block < cleanBlocks; ++block)
    {
        run(clean);
        const auto fault = firstFault(buffer, plugin.clampsToFullScale);
        ASSERT_EQ(fault, -1) << "clean block " << block << ", sample " << fault << ": "
                             << buffer.getSample(fault / blockSize, fault % blockSize);
        cleanLevel = buffer.getRMSLevel(0, 0, blockSize);
    }
    // The clean tone comes through again, not silence.
    EXPECT_GT(cleanLevel, 0.05f);

    instance.releaseResources();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BadAudioTest,
    ::testing::Combine(::testing::ValuesIn(plugins), ::testing::ValuesIn(signals)),
    [](const ::testing::TestParamInfo<Param>& info)
    { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });
} // namespace
