#pragma once

#include "kestrum/KestrumAudioProcessor.h"

class KestrumAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit KestrumAudioProcessorEditor (KestrumAudioProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrumAudioProcessorEditor)
};
