/*
 * Shared fixtures for the Ondrel tests: the four band parameter ids in one fixed order, and a
 * processor wrapper already prepared as a host would prepare it. Gains are set and read in
 * decibels through the parameter store, and whole blocks can be run through processBlock.
 */
#pragma once

#include "ondrel/OndrelAudioProcessor.h"

#include <array>

namespace ondrel::test
{
// The order is the one every test uses for its four-element gain arrays.
inline const std::array<juce::String, 4> bandIds{"lowShelfGain", "bell500Gain", "bell3500Gain",
                                                 "highShelfGain"};

// An equaliser prepared the way a host prepares it: layout, then rate and block size, then
// prepareToPlay.
struct PreparedOndrel
{
    explicit PreparedOndrel(int numChannels = 2, double sampleRate = 48000.0, int blockSize = 512)
    {
        // One channel gives mono; any other count gives stereo.
        const auto set =
            numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        processor.setBusesLayout(layout);
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    void setGain(const juce::String& id, float dB)
    {
        auto* parameter = processor.apvts.getParameter(id);
        // Maps decibels into the parameter's 0..1 range. The id must name an existing parameter.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(dB));
    }

    float gain(const juce::String& id) const
    {
        // The raw value is in decibels, not normalised.
        return processor.apvts.getRawParameterValue(id)->load();
    }

    void process(juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    OndrelAudioProcessor processor;
};
} // namespace ondrel::test
