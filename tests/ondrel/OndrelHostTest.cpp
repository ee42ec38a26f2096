// Loads the built Ondrel bundle through a VST 3 host and checks what the host sees: identity,
// parameters and their texts, layouts, audio and the saved state.
#include "common/HostedPlugin.h"
#include "common/LayoutRule.h"
#include "common/Vst3Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace
{
// Rate and block size used to load the instances and to generate the test sine.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadOndrel()
{
    // EXPECT_NE is non-fatal, so on failure this returns a null instance with the loader's error
    // printed, and each caller's ASSERT_NE ends the test.
    auto hosted = quorbell::test::loadVst3(ONDREL_VST3_PATH, rate, blockSize);
    EXPECT_NE(hosted.instance, nullptr) << hosted.error;
    return std::move(hosted.instance);
}

// Only the second word differs between the two expected class ids; the first and last two words
// are fixed.
Steinberg::FUID classId(Steinberg::uint32 second)
{
    return Steinberg::FUID(0xABCDEF01, second, 0x4D616E75 /* Manu */, 0x42743671 /* Bt6q */);
}
} // namespace

TEST(OndrelHost, DescriptionAndFactoryCarryTheIdentity)
{
    auto hosted = quorbell::test::loadVst3(ONDREL_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    quorbell::test::expectDescription(hosted.description, "Ondrel", "2.0", "Fx|EQ");
    EXPECT_EQ(hosted.instance->getName(), "Ondrel");

    // The factory itself, as any VST 3 host reads it.
    quorbell::test::Vst3Module module(juce::File(ONDREL_VST3_PATH));
    ASSERT_NE(module.factory, nullptr);
    const auto listing = quorbell::test::listFactory(*module.factory);
    quorbell::test::expectFactoryInfo(listing.info, "Quorbell", "Quorbell");

    // The audio module and its controller; other classes of the factory are not ours to check.
    struct ExpectedClass
    {
        const char* category;
        Steinberg::FUID cid;
    };
    const ExpectedClass expected[] = {{"Audio Module Class", classId(0x9182FAEB)},
                                      {"Component Controller Class", classId(0x1234ABCD)}};

    // Every factory class in an expected category must carry the full identity, and at least one
    // such class must exist.
    for (const auto& e : expected)
    {
        bool found = false;
        for (const auto& info : listing.classes)
        {
            // Classes in other categories are skipped without any checks.
            if (std::strcmp(info.category, e.category) != 0)
                continue;

            found = true;
            EXPECT_TRUE(Steinberg::FUID::fromTUID(info.cid) == e.cid) << e.category;
            EXPECT_STREQ(info.name, "Ondrel");
            EXPECT_STREQ(info.vendor, "Quorbell");
            EXPECT_STREQ(info.version, "2.0");
            EXPECT_STREQ(info.subCategories, "Fx|EQ");
            EXPECT_EQ(info.classFlags, 0u);
            EXPECT_EQ(info.cardinality, Steinberg::PClassInfo::kManyInstances);
        }
        EXPECT_TRUE(found) << e.category;
    }
}

TEST(OndrelHost, ListsTheFourBandGainsThenBypass)
{
    auto instance = loadOndrel();
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();
    const char* names[] = {"LOW", "Low-Mid", "High-Mid", "HIGH", "Bypass"};
    // Exactly five parameters: the four band gains, then bypass, in that order.
    ASSERT_EQ(parameters.size(), (int)std::size(names));

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(parameters[i]->getName(100), names[i]) << "parameter " << i;

    struct Text
    {
        float normalised;
        const char* text;
    };
    // Texts follow a linear map of 0..1 onto -9..9 dB with two decimals: 0.25 gives -9 + 0.25 × 18
    // = -4.50.
    const Text texts[] = {{0.0f, "-9.00"}, {0.25f, "-4.50"}, {0.5f, "0.00"}, {1.0f, "9.00"}};

    for (int i = 0; i < 4; ++i)
    {
        auto* parameter = parameters[i];
        EXPECT_FLOAT_EQ(parameter->getDefaultValue(), 0.5f) << names[i];
        EXPECT_FLOAT_EQ(parameter->getValue(), 0.5f) << names[i];
        EXPECT_EQ(parameter->getLabel(), "") << names[i];
        EXPECT_TRUE(parameter->isAutomatable()) << names[i];
        for (const auto& t : texts)
            EXPECT_EQ(parameter->getText(t.normalised, 100), t.text) << names[i];
        // The inverse mapping: (4.5 + 9) / 18 = 0.75.
        EXPECT_NEAR(parameter->getValueForText("4.5"), 0.75f, 1.0e-6f) << names[i];
    }
}

TEST(OndrelHost, AcceptsMonoAndStereoOnly)
{
    auto instance = loadOndrel();
    ASSERT_NE(instance, nullptr);
    // The callback reports whether the instance accepted the layout, and when it did, the output
    // channel count must match the layout's main output.
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout)
        {
            const auto accepted = instance->setBusesLayout(layout);
            if (accepted)
                EXPECT_EQ(instance->getTotalNumOutputChannels(),
                          layout.getMainOutputChannelSet().size());
            return accepted;
        },
        quorbell::test::Offered::throughAVst3Host);
}

TEST(OndrelHost, FiltersAudioAndDithersSilence)
{
    auto instance = loadOndrel();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(rate, blockSize);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> silence(2, blockSize);
    silence.clear();
    instance->processBlock(silence, midi);
    int nonZero = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
        {
            // 1 / 4194304 is 2^-22: dithered silence must stay below that size.
            ASSERT_LT(std::abs(silence.getSample(channel, i)), 1.0f / 4194304.0f);
            nonZero += silence.getSample(channel, i) != 0.0f ? 1 : 0;
        }
    // More than 512 of the 1024 samples must be non-zero, so the dither reaches both channels.
    EXPECT_GT(nonZero, blockSize);

    // LOW at +9 dB: a 100 Hz sine rises by half the shelf gain, on both channels.
    instance->getParameters()[0]->setValueNotifyingHost(1.0f);
    constexpr double frequency = 100.0;
    std::complex<double> in, out[2];

    // 2 × 48000 samples in 512-sample blocks is 188 blocks; analysis starts with the first block
    // at or after 48000, the one starting at 48128.
    for (int start = 0; start < 2 * (int)rate; start += blockSize)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.25f * (float)std::sin(juce::MathConstants<double>::twoPi * frequency *
                                                   (start + i) / rate);
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        // Copied before processing, because processBlock works in place.
        const auto input = buffer;
        instance->processBlock(buffer, midi);

        if (start >= (int)rate)
            for (int i = 0; i < blockSize; ++i)
            {
                // Correlating with e^(-i2πft) picks out the 100 Hz component regardless of phase;
                // the ratio of output to input magnitude is the gain. The input comes from channel
                // 0 only, since both channels carry the same sine.
                const auto phase = std::polar(1.0, -juce::MathConstants<double>::twoPi * frequency *
                                                       (start + i) / rate);
                in += (double)input.getSample(0, i) * phase;
                for (int channel = 0; channel < 2; ++channel)
                    out[channel] += (double)buffer.getSample(channel, i) * phase;
            }
    }

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(20.0 * std::log10(std::abs(out[channel]) / std::abs(in)), 4.5, 0.02)
            << "channel " << channel;
    instance->releaseResources();
}

TEST(OndrelHost, StateRoundTripRestoresTheGains)
{
    auto instance = loadOndrel();
    ASSERT_NE(instance, nullptr);
    auto& parameters = instance->getParameters();
    const float saved[] = {0.0f, 0.25f, 0.9f, 1.0f};

    for (int i = 0; i < 4; ++i)
        parameters[i]->setValueNotifyingHost(saved[i]);
    juce::MemoryBlock state;
    instance->getStateInformation(state);

    // Resetting to the default 0.5 before restoring means setStateInformation must actually change
    // the values back.
    for (int i = 0; i < 4; ++i)
        parameters[i]->setValueNotifyingHost(0.5f);
    instance->setStateInformation(state.getData(), (int)state.getSize());

    // A second, freshly loaded instance must take on the same values from the saved state.
    auto other = loadOndrel();
    ASSERT_NE(other, nullptr);
    other->setStateInformation(state.getData(), (int)state.getSize());

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(parameters[i]->getValue(), saved[i], 1.0e-6f) << "parameter " << i;
        EXPECT_NEAR(other->getParameters()[i]->getValue(), saved[i], 1.0e-6f) << "parameter " << i;
    }
}
