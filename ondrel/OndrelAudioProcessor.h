#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// One channel's equaliser: low shelf 100 Hz, peaks at 500 Hz and 3500 Hz, high shelf 9000 Hz.
using FilterChain =
    juce::dsp::ProcessorChain<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>,
                              juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>>;

class OndrelAudioProcessor final : public juce::AudioProcessor
{
public:
    OndrelAudioProcessor();
    ~OndrelAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;

private:
    void prepareDitherNoise(int numChannels);
    void addDitherNoise(juce::AudioBuffer<float>& buffer);

    std::vector<std::unique_ptr<FilterChain>> filterChains;
    std::vector<std::unique_ptr<juce::Random>> ditherGenerators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OndrelAudioProcessor)
};
