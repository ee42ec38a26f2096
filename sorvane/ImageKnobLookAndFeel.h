#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary slider as one knob picture turned about the centre of the slider's bounds, and
// answers "Arial" with the Liberation Sans faces compiled into the plug-in (its metric twin), so
// the window's texts look the same whatever fonts the machine has.
class ImageKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    ImageKnobLookAndFeel() = default;
    ~ImageKnobLookAndFeel() override = default;

    void setKnobImage(juce::Image image);

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

private:
    juce::Image knobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageKnobLookAndFeel)
};
