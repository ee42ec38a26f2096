#pragma once

#include "sorvane/SorvaneAudioProcessor.h"

class SorvaneAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit SorvaneAudioProcessorEditor (SorvaneAudioProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneAudioProcessorEditor)
};
