#pragma once

#include "common/EmbeddedFonts.h"
#include "ondrel/DBSlider.h"
#include "ondrel/OndrelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Ondrel's window: four band-gain knobs in a row over one background picture, each with its
// value text underneath.
class PluginEditor final : public juce::AudioProcessorEditor, public juce::Slider::Listener
{
public:
    // Draws a knob as one picture at natural size, turned about its centre and centred on the
    // slider.
    class ImageRotaryLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        explicit ImageRotaryLookAndFeel(const juce::Image& image);
        ~ImageRotaryLookAndFeel() override;

        void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                              float sliderPosProportional, float rotaryStartAngle,
                              float rotaryEndAngle, juce::Slider& slider) override;

    private:
        juce::Image knobImage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageRotaryLookAndFeel)
    };

    explicit PluginEditor(OndrelAudioProcessor& p);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged(juce::Slider* slider) override;

    static void updateGainLabel(juce::Label& label, double value);

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    OndrelAudioProcessor& processorRef;

    // JUCE on Linux takes the default sans-serif from whatever fonts the machine has; the value
    // texts are set in the embedded Liberation Sans instead, so they look the same everywhere.
    juce::SharedResourcePointer<quorbell::EmbeddedFonts> embeddedFonts;

    DBSlider lowSlider;
    DBSlider lowMidSlider;
    DBSlider highMidSlider;
    DBSlider highSlider;

    juce::Label lowLabel;
    juce::Label lowMidLabel;
    juce::Label highMidLabel;
    juce::Label highLabel;

    std::unique_ptr<SliderAttachment> lowAttachment;
    std::unique_ptr<SliderAttachment> lowMidAttachment;
    std::unique_ptr<SliderAttachment> highMidAttachment;
    std::unique_ptr<SliderAttachment> highAttachment;

    std::unique_ptr<ImageRotaryLookAndFeel> lowKnobLookAndFeel;
    std::unique_ptr<ImageRotaryLookAndFeel> lowMidKnobLookAndFeel;
    std::unique_ptr<ImageRotaryLookAndFeel> highMidKnobLookAndFeel;
    std::unique_ptr<ImageRotaryLookAndFeel> highKnobLookAndFeel;

    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
