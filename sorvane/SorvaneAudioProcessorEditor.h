#pragma once

#include "sorvane/ImageKnobLookAndFeel.h"
#include "sorvane/SorvaneAudioProcessor.h"

// The 500 x 500 window: two image knobs for input and output gain (in dB) with editable value
// labels under them, and two stereo peak meters that show through transparent windows of the
// background picture.
class SorvaneAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                          public juce::Slider::Listener,
                                          public juce::Timer
{
public:
    explicit SorvaneAudioProcessorEditor(SorvaneAudioProcessor&);
    ~SorvaneAudioProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void timerCallback() override;

private:
    void setupKnob(juce::Slider& slider, float minimum, float maximum, float initialValue,
                   float rotaryStartAngle, float rotaryEndAngle);
    void updateGainLabels();
    void drawStereoMeter(juce::Graphics& g, juce::Rectangle<int> bounds, float leftLevel,
                         float rightLevel) const;

    // JUCE finds every font's typeface through its default look-and-feel. While any Sorvane
    // window is open that default is one that answers "Arial" from the embedded faces; it is
    // declared first so that it outlives everything here that draws text.
    struct ArialFromEmbeddedFonts;
    juce::SharedResourcePointer<ArialFromEmbeddedFonts> arialFromEmbeddedFonts;

    SorvaneAudioProcessor& processorRef;
    ImageKnobLookAndFeel inputKnobLookAndFeel;
    ImageKnobLookAndFeel outputKnobLookAndFeel;
    juce::Slider inputSlider;
    juce::Slider outputSlider;
    juce::Label inputLabel;
    juce::Label outputLabel;
    juce::Component inputMeterArea;
    juce::Component outputMeterArea;
    float meterLevels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float lastMeterLevels[4] = {-100.0f, -100.0f, -100.0f, -100.0f};
    int repaintTickCount = 0;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneAudioProcessorEditor)
};
