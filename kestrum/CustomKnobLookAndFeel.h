#pragma once

#include "common/EmbeddedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Kestrum's knobs and their value boxes: each knob is one picture turned about the centre of
// the knob area, chosen by the slider's name ("inputGain" or "outputGain"); value texts are
// bold, two units taller and never read "-0.0"; knobs being dragged show no cursor. Texts are
// set in the embedded Liberation Sans, so the window looks the same whatever fonts the
// machine has.
class CustomKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    CustomKnobLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    juce::MouseCursor getMouseCursorFor(juce::Component& component) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

    // The same font, set in the embedded face when it asks for the default sans-serif or
    // Liberation Sans (plain or bold); any other font is returned unchanged.
    juce::Font withEmbeddedTypeface(const juce::Font& font);

private:
    juce::Font labelFontFor(juce::Label& label);

    juce::SharedResourcePointer<quorbell::EmbeddedFonts> embeddedFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomKnobLookAndFeel)
};
