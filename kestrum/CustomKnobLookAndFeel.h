#pragma once

#include "common/EmbeddedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

// The smallest rectangle holding every pixel of the picture that is not fully transparent
// (empty for a picture that is transparent all over).
juce::Rectangle<int> inkBounds(const juce::Image& picture);

// Kestrum's knobs and their value boxes: each knob is one picture turned about the centre of
// the knob area, chosen by the slider's name ("inputGain" or "outputGain"); value texts are
// bold, two units taller and never read "-0.0"; knobs being dragged show no cursor. Texts are
// set in the embedded Liberation Sans, so the window looks the same whatever fonts the
// machine has.
//
// Resampling a turned picture is the dearest thing the window paints, and the output knob is
// repainted on every meter tick near 0 dB: each knob keeps its last turned picture and draws it
// again pixel for pixel until its angle or its place changes.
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
    // A knob's last turned picture and what it was turned for: the angle (no angle matches the
    // first one), the knob area and the slider's bounds in its window. `pictureArea` is where
    // the picture goes, in the slider's coordinates.
    struct TurnedKnob
    {
        float angle = std::numeric_limits<float>::quiet_NaN();
        juce::Rectangle<int> knobArea;
        juce::Rectangle<int> windowBounds;
        juce::Rectangle<int> pictureArea;
        juce::Image picture;
    };

    juce::Font labelFontFor(juce::Label& label);
    static const TurnedKnob& turned(TurnedKnob& knob, const juce::Image& image,
                                    const juce::AffineTransform& transform, float angle,
                                    juce::Rectangle<int> knobArea, juce::Slider& slider);

    TurnedKnob turnedInput;
    TurnedKnob turnedOutput;

    juce::SharedResourcePointer<quorbell::EmbeddedFonts> embeddedFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomKnobLookAndFeel)
};
