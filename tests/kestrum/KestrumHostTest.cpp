// Loads the built Kestrum bundle the way a VST 3 host does and checks what the host sees.
#include "common/HostedPlugin.h"
#include "common/LayoutRule.h"
#include "common/Vst3Module.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Steinberg;

// Works on the module's factory alone, before any instance exists, checking the factory info and
// the first two class entries.
TEST(KestrumHost, FactoryCarriesTheIdentity)
{
    quorbell::test::Vst3Module module(juce::File(KESTRUM_VST3_PATH));
    // ASSERT rather than EXPECT: everything after dereferences the factory, so a failed load must
    // end the test here.
    ASSERT_TRUE(module.entered);
    ASSERT_NE(module.factory, nullptr);

    const auto listing = quorbell::test::listFactory(*module.factory);
    quorbell::test::expectFactoryInfo(listing.info, "Quorbell", "Quorbell");

    // Class order, identifiers and the compatibility class are checked by the conformance tests;
    // here the values that are Kestrum's own.
    ASSERT_GE(listing.classes.size(), 2u);
    // Only the first two entries are checked; the ASSERT above guarantees both indices exist.
    for (int i = 0; i < 2; ++i)
    {
        const auto& classInfo = listing.classes[(size_t)i];
        // Tags each failure with the class category so the two entries can be told apart.
        SCOPED_TRACE(classInfo.category);
        EXPECT_STREQ(classInfo.name, "Kestrum");
        EXPECT_STREQ(classInfo.vendor, "Quorbell");
        EXPECT_STREQ(classInfo.version, "4");
        EXPECT_STREQ(classInfo.subCategories, "Fx");
    }
}

TEST(KestrumHost, HostSeesTwoGainParametersWithTheirTexts)
{
    auto hosted = quorbell::test::loadVst3(KESTRUM_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    quorbell::test::expectDescription(hosted.description, "Kestrum", "4", "Fx");
    EXPECT_FALSE(hosted.description.isInstrument);

    struct Expected
    {
        const char* name;
        float defaultValue;
        const char* textAtZero;
        const char* textAtHalf;
        const char* textAtOne;
    };
    // Input spans 0..24 dB, so 0.5 reads 12.00; output spans -24..0 dB, so its default of 0 dB is
    // the top of the range, normalised 1.0.
    const Expected expected[]{{"Input Gain", 0.0f, "0.00", "12.00", "24.00"},
                              {"Output Gain", 1.0f, "-24.00", "-12.00", "0.00"}};

    // The wrapper adds its own bypass after ours.
    const auto& parameters = hosted.instance->getParameters();
    // Only the first two are checked; the third belongs to the wrapper.
    ASSERT_EQ(parameters.size(), 3);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        auto* parameter = parameters[i];
        // A length of 100 keeps the full names from being shortened.
        EXPECT_EQ(parameter->getName(100), expected[i].name);
        EXPECT_FLOAT_EQ(parameter->getDefaultValue(), expected[i].defaultValue);
        EXPECT_FLOAT_EQ(parameter->getValue(), expected[i].defaultValue);
        EXPECT_EQ(parameter->getText(0.0f, 100), expected[i].textAtZero);
        EXPECT_EQ(parameter->getText(0.5f, 100), expected[i].textAtHalf);
        EXPECT_EQ(parameter->getText(1.0f, 100), expected[i].textAtOne);
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_TRUE(parameter->isAutomatable());
    }
    // 6.5 dB on 0..24 is 6.5 / 24, about 0.2708; -6 dB on -24..0 is (-6 + 24) / 24 = 0.75.
    EXPECT_NEAR(parameters[0]->getValueForText("6.5"), 6.5f / 24.0f, 1e-6f);
    EXPECT_NEAR(parameters[1]->getValueForText("-6"), 18.0f / 24.0f, 1e-6f);
    // Text that reads as not-a-number is text without a number: 0 dB.
    EXPECT_EQ(parameters[0]->getValueForText("nan"), 0.0f);
    // 0 dB is the bottom of the input range but the top of the output range, hence 0 and 1.
    EXPECT_EQ(parameters[1]->getValueForText("-NaN"), 1.0f);
}

TEST(KestrumHost, HostCanSetMonoOrStereoOnly)
{
    auto hosted = quorbell::test::loadVst3(KESTRUM_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout) { return hosted.instance->checkBusesLayoutSupported(layout); },
        quorbell::test::Offered::throughAVst3Host);
}

// Plays stereo 512-sample sine blocks whose phase runs on across blocks, with channel 1 offset by
// one radian; every output sample must stay within full scale, and the peak skips block 0, the
// first block after a fresh start.
float processSine(juce::AudioPluginInstance& instance, float level, int blocks)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    auto peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(
                    c, i, level * std::sin(0.07f * static_cast<float>(b * 512 + i) + float(c)));
        instance.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                EXPECT_LE(std::abs(buffer.getSample(c, i)), 1.0f);
                if (b > 0)
                    peak = std::max(peak, std::abs(buffer.getSample(c, i)));
            }
    }
    return peak;
}

TEST(KestrumHost, AudioPassesAndIsHeldUnderFullScale)
{
    auto hosted = quorbell::test::loadVst3(KESTRUM_VST3_PATH, 44100.0, 512);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& instance = *hosted.instance;
    // Prepared again here with the same rate and block size that the load was given.
    instance.prepareToPlay(44100.0, 512);

    // At the default gains, 0 dB in and out, a 0.25 sine must come back at its own level.
    EXPECT_NEAR(processSine(instance, 0.25f, 4), 0.25f, 0.01f);

    // +24 dB on a 0.9 sine asks for 14 times full scale; the limiter holds it just under.
    instance.getParameters()[0]->setValueNotifyingHost(1.0f);
    // The peak must exceed the 0.9 input, so the input gain really applies, while processSine has
    // already checked it stays within full scale.
    const auto loudPeak = processSine(instance, 0.9f, 6);
    EXPECT_GT(loudPeak, 0.9f);

    // -12 dB of output gain on the limited signal.
    instance.getParameters()[1]->setValueNotifyingHost(0.5f);
    // 0.5 on the -24..0 dB range is -12 dB, a factor of 10^(-12/20), about 0.2512.
    EXPECT_NEAR(processSine(instance, 0.9f, 6), loudPeak * 0.2512f, 0.02f);
    instance.releaseResources();
}

TEST(KestrumHost, StateRoundTripsThroughTheWrapper)
{
    auto hosted = quorbell::test::loadVst3(KESTRUM_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& instance = *hosted.instance;
    auto& parameters = instance.getParameters();

    parameters[0]->setValueNotifyingHost(0.25f); // 6 dB
    parameters[1]->setValueNotifyingHost(0.5f);  // -12 dB
    juce::MemoryBlock saved;
    // The state is taken after the first values; the later changes make sure the restore actually
    // overwrites something.
    instance.getStateInformation(saved);

    parameters[0]->setValueNotifyingHost(0.9f);
    parameters[1]->setValueNotifyingHost(0.1f);
    instance.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    EXPECT_NEAR(parameters[0]->getValue(), 0.25f, 1e-6f);
    EXPECT_NEAR(parameters[1]->getValue(), 0.5f, 1e-6f);
    // The restored values read back as texts with two decimals.
    EXPECT_EQ(parameters[0]->getCurrentValueAsText(), "6.00");
    EXPECT_EQ(parameters[1]->getCurrentValueAsText(), "-12.00");
}
} // namespace
