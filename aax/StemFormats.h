#pragma once

#include "aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace quorbell::aax
{
// Every layout a host may offer on a main bus, in the order registration tries them.
inline constexpr std::array<StemFormat, 13> hostStemFormats{
    StemFormat::mono,       StemFormat::stereo,     StemFormat::lcr,        StemFormat::lcrs,
    StemFormat::quad,       StemFormat::surround50, StemFormat::surround51, StemFormat::surround60,
    StemFormat::surround61, StemFormat::surround70, StemFormat::surround71, StemFormat::surround702,
    StemFormat::surround712};

juce::AudioChannelSet channelSetOf(StemFormat format);

// The processor's layout with these main buses and any further buses disabled, when the
// processor accepts it.
std::optional<juce::AudioProcessor::BusesLayout>
acceptedMainLayout(const juce::AudioProcessor& processor, StemFormat input, StemFormat output);
} // namespace quorbell::aax
