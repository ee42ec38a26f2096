#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace quorbell::test
{
// How the layouts reach the plug-in: a VST 3 host switches a bus off instead of offering it
// without channels, so through one a layout with a disabled bus means something else.
enum class Offered
{
    toTheProcessor,
    throughAVst3Host
};

// Every plug-in of ours takes one main bus of mono or stereo, with the input equal to the output.
// Checks that `accepts` (a plug-in or a hosted instance answering whether it takes a layout)
// says yes to exactly those among the layouts a host may offer.
template <typename Accepts>
void expectMonoOrStereoWithEqualInputAndOutput(Accepts&& accepts,
                                               Offered offered = Offered::toTheProcessor)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };

    const std::array<Case, 10> cases{{
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::stereo(), Set::disabled(), false},
        {Set::createLCR(), Set::createLCR(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
        {Set::create5point1(), Set::create5point1(), false},
    }};

    for (const auto& c : cases)
    {
        if (offered == Offered::throughAVst3Host && (c.input.isDisabled() || c.output.isDisabled()))
            continue;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(accepts(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}
} // namespace quorbell::test
