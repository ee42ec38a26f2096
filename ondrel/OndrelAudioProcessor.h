#pragma once

#include "ondrel/FilterChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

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
    static constexpr int numBands = 4;

    void processPreparedBlock(juce::AudioBuffer<float>& buffer);
    void prepareDitherNoise(int numChannels);
    void addDitherNoise(juce::AudioBuffer<float>& buffer);
    void updateCoefficients(double sampleRate);

    std::vector<std::unique_ptr<FilterChain>> filterChains;
    std::vector<std::unique_ptr<juce::Random>> ditherGenerators;

    // The store's atomic values of the four gains, in chain order.
    std::array<std::atomic<float>*, numBands> gainsDb{};
    // What the chains' coefficients were last made from: they are remade only when a gain or the
    // rate changes, and prepareToPlay forgets them.
    std::array<float, numBands> coefficientGainsDb{};
    double coefficientSampleRate = 0.0;
    bool coefficientsMade = false;
    // Block size of the last prepareToPlay; 0 until the first.
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OndrelAudioProcessor)
};
