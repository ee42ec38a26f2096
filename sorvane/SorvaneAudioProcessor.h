#pragma once

#include "sorvane/PinkNoiseGenerator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// Tape-style saturation: a tanh soft clipper whose threshold the input gain lowers, working on
// mid and side at 128 times the host rate (mono at the host rate), then output gain, a faint
// pink hiss and a clamp to [-1, 1]. The gains and meter levels are shared with the editor and
// the state thread as relaxed atomics; every access is a whole load or store.
class SorvaneAudioProcessor final : public juce::AudioProcessor
{
public:
    SorvaneAudioProcessor();
    ~SorvaneAudioProcessor() override;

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

    // Soft clip of one sample: unchanged up to the threshold 10^(-driveDb / 20), then bent by a
    // tanh knee towards about 2.437 times the threshold.
    static float clipSample(float sample, float driveDb) noexcept;

    // Linear gains: input drive 1 .. 15.848933 (0 .. +24 dB), output 0.25118864 .. 3.981072
    // (-12 .. +12 dB), kept in range by their writers.
    std::atomic<float> inputGain{1.0f};
    std::atomic<float> outputGain{1.0f};

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    // Host-rate block size the oversampler was last prepared for; 0 until the first prepare.
    int preparedBlockSize = 0;
    PinkNoiseGenerator hissLeft;
    PinkNoiseGenerator hissRight;

public:
    // Decayed block peaks (linear) published for the editor's meters.
    std::atomic<float> inputLevelLeft{0.0f};
    std::atomic<float> inputLevelRight{0.0f};
    std::atomic<float> outputLevelLeft{0.0f};
    std::atomic<float> outputLevelRight{0.0f};

private:
    float inputPeakLeft = 0.0f;
    float inputPeakRight = 0.0f;
    float outputPeakLeft = 0.0f;
    float outputPeakRight = 0.0f;

    friend struct SorvaneProcessorProbe;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneAudioProcessor)
};
