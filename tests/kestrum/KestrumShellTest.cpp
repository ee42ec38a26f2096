/*
 * Checks the processor as built, with no host: its fixed description and single program, its two
 * gain parameters with their ranges and texts, the bus layouts it accepts, and that its dither
 * engines start in different states.
 */
#include "KestrumProbes.h"
#include "common/LayoutRule.h"

#include <gtest/gtest.h>

namespace
{
TEST(KestrumShell, FreshProcessorDescribesItself)
{
    KestrumAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Kestrum");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");

    // A single program: any index, including negative and out-of-range ones, is ignored by both
    // setters and reads back as program 0 with an empty name.
    EXPECT_EQ(processor.getNumPrograms(), 1);
    for (int index : {0, 1, -1, 1000})
    {
        processor.setCurrentProgram(index);
        processor.changeProgramName(index, "Loud");
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        EXPECT_EQ(processor.getProgramName(index), "");
    }
}

TEST(KestrumShell, TwoGainParametersInHostOrder)
{
    KestrumAudioProcessor processor;
    struct Expected
    {
        const char* id;
        const char* name;
        float start, end;
        const char* middleText;
    };
    const Expected expected[]{{"inputGain", "Input Gain", 0.0f, 24.0f, "12.00"},
                              {"outputGain", "Output Gain", -24.0f, 0.0f, "-12.00"}};

    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].id);
        // The cast is needed to reach the range; the null check stops the test before a non-float
        // parameter is used.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), expected[i].id);
        EXPECT_EQ(parameter->getName(100), expected[i].name);
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_EQ(parameter->range.start, expected[i].start);
        EXPECT_EQ(parameter->range.end, expected[i].end);
        // A step of 0.01 and a skew of 1 make the mapping linear, which is why 0.5 reads as the
        // middle of each range.
        EXPECT_EQ(parameter->range.interval, 0.01f);
        EXPECT_EQ(parameter->range.skew, 1.0f);
        // get() returns decibels: both start at 0 dB, the bottom of the input range and the top of
        // the output range.
        EXPECT_EQ(parameter->get(), 0.0f);
        EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(parameter)->getText(0.5f, 100),
                  expected[i].middleText);
        // The tree must hand back the very object the processor lists, not a copy.
        EXPECT_EQ(processor.apvts.getParameter(expected[i].id), parameter);
    }
}

TEST(KestrumShell, AcceptsMonoAndStereoWithMatchingInput)
{
    KestrumAudioProcessor processor;
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout) { return processor.isBusesLayoutSupported(layout); });
}

TEST(KestrumShell, DitherEnginesAreSeededApart)
{
    KestrumAudioProcessor first, second;
    using Probe = KestrumProcessorProbe;
    // std::mt19937 compares by full state, so these show that the two engines of one processor
    // differ and that two processors are seeded differently.
    EXPECT_NE(Probe::engine(first, 0), Probe::engine(first, 1));
    EXPECT_NE(Probe::engine(first, 0), Probe::engine(second, 0));
    EXPECT_NE(Probe::engine(first, 1), Probe::engine(second, 1));
}
} // namespace
