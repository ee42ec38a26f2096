/*
 * Turns host stem formats into JUCE channel sets and asks a processor whether it would accept them
 * on its main buses. acceptedMainLayout starts from the processor's current layout and puts the
 * input format on the first input bus and the output format on the first output bus. It disables
 * every further bus and only then calls checkBusesLayoutSupported, so only a copy of the layout is
 * edited.
 */
#include "aax/StemFormats.h"

namespace quorbell::aax
{
juce::AudioChannelSet channelSetOf(StemFormat format)
{
    switch (format)
    {
    case StemFormat::none:
        return juce::AudioChannelSet::disabled();
    case StemFormat::mono:
        return juce::AudioChannelSet::mono();
    case StemFormat::stereo:
        return juce::AudioChannelSet::stereo();
    case StemFormat::lcr:
        return juce::AudioChannelSet::createLCR();
    case StemFormat::lcrs:
        return juce::AudioChannelSet::createLCRS();
    case StemFormat::quad:
        return juce::AudioChannelSet::quadraphonic();
    case StemFormat::surround50:
        return juce::AudioChannelSet::create5point0();
    case StemFormat::surround51:
        return juce::AudioChannelSet::create5point1();
    case StemFormat::surround60:
        return juce::AudioChannelSet::create6point0();
    case StemFormat::surround61:
        return juce::AudioChannelSet::create6point1();
    case StemFormat::surround70:
        return juce::AudioChannelSet::create7point0();
    case StemFormat::surround71:
        return juce::AudioChannelSet::create7point1();
    case StemFormat::surround702:
        return juce::AudioChannelSet::create7point0point2();
    case StemFormat::surround712:
        return juce::AudioChannelSet::create7point1point2();
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an unknown
    // integer; it is treated like none.
    return juce::AudioChannelSet::disabled();
}

namespace
{
// A processor without buses in one direction only runs with no layout there.
bool setMainBus(juce::Array<juce::AudioChannelSet>& buses, const juce::AudioChannelSet& set)
{
    // With no bus in this direction, only a disabled set fits: an effect without inputs accepts
    // input none but rejects mono.
    if (buses.isEmpty())
        return set.isDisabled();

    buses.getReference(0) = set;
    for (int i = 1; i < buses.size(); ++i)
        buses.getReference(i) = juce::AudioChannelSet::disabled();
    return true;
}
} // namespace

std::optional<juce::AudioProcessor::BusesLayout>
acceptedMainLayout(const juce::AudioProcessor& processor, StemFormat input, StemFormat output)
{
    auto layout = processor.getBusesLayout();

    // The chain stops at the first failure, so the processor is consulted only once both
    // directions have taken their format.
    if (!setMainBus(layout.inputBuses, channelSetOf(input)) ||
        !setMainBus(layout.outputBuses, channelSetOf(output)) ||
        !processor.checkBusesLayoutSupported(layout))
        return std::nullopt;

    return layout;
}
} // namespace quorbell::aax
