#pragma once

#include "kestrum/CursorHidingSlider.h"
#include "kestrum/CustomKnobLookAndFeel.h"
#include "kestrum/GainReductionMeterComponent.h"
#include "kestrum/KestrumAudioProcessor.h"

#include <memory>

// "0.0" for (almost) zero, two decimals below 1, one decimal from 1 on; then the suffix.
juce::String formatGainText(double value, const juce::String& suffix);

// The text under the meter for a held peak: the held gain reduction times 1.5.
juce::String peakReadoutText(float peakHold);

// The limiter's 800 x 500 window: input and output knobs attached to the two parameters, and
// between them the gain-reduction meter, fed and held by a 16 ms timer.
class KestrumAudioProcessorEditor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit KestrumAudioProcessorEditor(KestrumAudioProcessor& p);
    ~KestrumAudioProcessorEditor() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    // Where the held peak is written: over the meter's lower part, reaching below it.
    juce::Rectangle<int> readoutArea() const;

    KestrumAudioProcessor& processorRef;
    CursorHidingSlider inputSlider;
    CursorHidingSlider outputSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;
    GainReductionMeterComponent gainReductionMeter;
    std::unique_ptr<CustomKnobLookAndFeel> knobLookAndFeel;
    const juce::Rectangle<int> overlayInk;

    friend struct KestrumEditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KestrumAudioProcessorEditor)
};
