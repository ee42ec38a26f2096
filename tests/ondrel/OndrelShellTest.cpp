// The processor's shell as a host meets it before any audio: layouts, programs, MIDI.
#include "OndrelTestSupport.h"
#include "common/LayoutRule.h"

#include <gtest/gtest.h>

TEST(OndrelShell, AcceptsMonoAndStereoWithEqualInputAndOutput)
{
    OndrelAudioProcessor processor;
    // Asks the processor directly through checkBusesLayoutSupported, with no host involved.
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout) { return processor.checkBusesLayoutSupported(layout); });
}

TEST(OndrelShell, FreshInstanceHasOneUnnamedProgramNoTailAndNoMidi)
{
    OndrelAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Ondrel");
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
}

TEST(OndrelShell, ProcessingLeavesMidiAloneAndRunsOnAfterRelease)
{
    ondrel::test::PreparedOndrel ondrel;
    ondrel.setGain("lowShelfGain", 9.0f);
    // Released after preparing and setting +9 dB, yet the block below must still come out
    // filtered, so release must not tear down the chains.
    ondrel.processor.releaseResources();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 100);
    // A copy for comparison: processBlock must leave every event's position and message as they
    // were, in the same order.
    const auto midiBefore = midi;

    juce::AudioBuffer<float> buffer(2, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample(0, i, 0.5f);
    // A constant 0.5 on the left, copied to the right, so both channels carry the same input.
    buffer.copyFrom(1, 0, buffer, 0, 0, 512);
    ondrel.processor.processBlock(buffer, midi);

    EXPECT_EQ(midi.getNumEvents(), midiBefore.getNumEvents());
    auto before = midiBefore.cbegin();
    for (const auto event : midi)
    {
        EXPECT_EQ(event.samplePosition, (*before).samplePosition);
        EXPECT_EQ(event.getMessage().getDescription(), (*before).getMessage().getDescription());
        ++before;
    }
    // A +9 dB low shelf lifts a constant by 9 dB once it settles; after one block it has risen.
    EXPECT_GT(buffer.getSample(0, 511), 0.6f) << "the prepared chains no longer filter";
}
