#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary slider as one knob picture turned about the centre of the slider's bounds.
class ImageKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    ImageKnobLookAndFeel() = default;
    ~ImageKnobLookAndFeel() override = default;

    void setKnobImage(juce::Image image);

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;

private:
    juce::Image knobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageKnobLookAndFeel)
};
