// A host can send a gain parameter a normalised value that is not a number. Through each built
// VST 3 module that has gain parameters, such a gain must count as 0 dB where it reaches the
// processor, with a block's parameter changes: it sounds like 0 dB, it is saved as 0 dB, and the
// saved state loads back to the same state. (The edit controller refuses it outright, which the
// hostile-call test shows.)
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct PluginCase
{
    const char* name;
    const char* bundle;
    // The normalised value of 0 dB for each gain, in the host's parameter order.
    std::vector<float> zeroDecibels;
};

void PrintTo(const PluginCase& plugin, std::ostream* out)
{
    *out << plugin.name;
}

const PluginCase plugins[] = {
    {"Kestrum", KESTRUM_VST3_PATH, {0.0f, 1.0f}},
    {"Ondrel", ONDREL_VST3_PATH, {0.5f, 0.5f, 0.5f, 0.5f}},
};

class NotANumberGain : public ::testing::TestWithParam<PluginCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        auto hosted = quorbell::test::loadVst3(GetParam().bundle, sampleRate, blockSize);
        EXPECT_NE(hosted.instance, nullptr) << hosted.error;
        return std::move(hosted.instance);
    }

    static juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        return state;
    }

    // Four blocks of a sine on both channels; returns the last block's output.
    static juce::AudioBuffer<float> processSine(juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay(sampleRate, blockSize);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(
                        c, i, 0.5f * std::sin(0.031f * static_cast<float>(block * blockSize + i)));
            instance.processBlock(buffer, midi);
        }
        instance.releaseResources();
        return buffer;
    }
};

TEST_P(NotANumberGain, CountsAsZeroDecibelsInTheAudioAndInTheSavedState)
{
    const auto& zeroDecibels = GetParam().zeroDecibels;
    auto withNaN = load();
    auto atZero = load();
    ASSERT_NE(withNaN, nullptr);
    ASSERT_NE(atZero, nullptr);

    for (size_t i = 0; i < zeroDecibels.size(); ++i)
    {
        auto* parameter = withNaN->getParameters()[(int)i];
        parameter->setValueNotifyingHost(0.3f);
        parameter->setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
        atZero->getParameters()[(int)i]->setValueNotifyingHost(zeroDecibels[i]);
    }

    // Only the dither may tell the two apart.
    const auto heard = processSine(*withNaN);
    const auto expected = processSine(*atZero);

    const auto saved = stateOf(*withNaN);
    EXPECT_EQ(saved, stateOf(*atZero));

    auto reloaded = load();
    ASSERT_NE(reloaded, nullptr);
    reloaded->setStateInformation(saved.getData(), (int)saved.getSize());
    EXPECT_EQ(stateOf(*reloaded), saved);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT(expected.getRMSLevel(c, 0, blockSize), 0.2f);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR(heard.getSample(c, i), expected.getSample(c, i), 1.0e-5f)
                << "channel " << c << ", sample " << i;
    }
}

std::string nameOf(const ::testing::TestParamInfo<PluginCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Plugins, NotANumberGain, ::testing::ValuesIn(plugins), nameOf);
} // namespace
