#pragma once

#include "kestrum/ReleaseTimeAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <random>

// Brick-wall limiter: the input is dithered to 24-bit steps, raised by the input gain at 16
// times the host rate, held under 0 dBFS by a mid/side stage and a left/right stage whose
// release follows the programme, then scaled by the output gain, clipped and brought back down.
class KestrumAudioProcessor final : public juce::AudioProcessor
{
public:
    KestrumAudioProcessor();
    ~KestrumAudioProcessor() override;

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

    // The two host parameters, "inputGain" (0 to 24 dB) and "outputGain" (-24 to 0 dB); its
    // tree "PARAMS" is the saved state.
    juce::AudioProcessorValueTreeState apvts;

private:
    double sampleRate = 44100.0;
    std::array<std::mt19937, 2> ditherEngines;
    std::array<std::uniform_real_distribution<float>, 2> ditherDistributions{
        std::uniform_real_distribution<float>(-1.0f, 1.0f),
        std::uniform_real_distribution<float>(-1.0f, 1.0f)};
    bool ditherEnabled = true;
    float limiterCeiling = 1.0f;
    float midGain = 1.0f;
    float sideGain = 1.0f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;

public:
    // Gain reduction of the last block in dB (0 to 10), written by the audio thread and polled
    // by the editor; relaxed loads and stores only.
    std::atomic<float> gainReductionDb{0.0f};

private:
    std::array<ReleaseTimeAnalyser, 2> releaseAnalysers;
    float releaseTimeMs = 0.0f;
    float releaseCoefficient = 1.0f;
    juce::dsp::Oversampling<float> oversampling{
        2, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false};
    // Host-rate block size the oversampler was last prepared for; 0 until the first prepare.
    int preparedBlockSize = 0;

    friend struct KestrumProcessorProbe;

    float ditherSample(float sample, int engineIndex) noexcept;
    void processPreparedBlock(juce::AudioBuffer<float>& buffer) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KestrumAudioProcessor)
};
