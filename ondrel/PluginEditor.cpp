/*
 * Shows four band-gain knobs in a row over a stretched background picture, each with a value label
 * underneath. Each slider is bound to one of the processor's stored gain parameters by an
 * attachment, and each draws through its own ImageRotaryLookAndFeel holding one embedded knob
 * picture. The editor listens to its own sliders: sliderValueChanged finds the matching label and
 * rewrites it through updateGainLabel. The look-and-feels are owned here and must be detached from
 * the sliders before they are destroyed.
 */
#include "ondrel/PluginEditor.h"

#include <OndrelBinaryData.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

PluginEditor::ImageRotaryLookAndFeel::ImageRotaryLookAndFeel(const juce::Image& image)
    : knobImage(image)
{
}

PluginEditor::ImageRotaryLookAndFeel::~ImageRotaryLookAndFeel() = default;

void PluginEditor::ImageRotaryLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y,
                                                            int width, int height,
                                                            float sliderPosProportional,
                                                            float rotaryStartAngle,
                                                            float rotaryEndAngle, juce::Slider&)
{
    // Linear between the two rotary angles: position 0 gives the start angle, 1 the end, 0.5 the
    // midpoint.
    const auto angle =
        rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto imageWidth = (float)knobImage.getWidth();
    const auto imageHeight = (float)knobImage.getHeight();

    // Natural size, turned about the picture's own centre; an odd slider size puts that centre on
    // a half pixel, which is where it belongs.
    const auto transform =
        juce::AffineTransform::translation(-imageWidth * 0.5f, -imageHeight * 0.5f)
            .rotated(angle)
            .translated((float)x + (float)width * 0.5f, (float)y + (float)height * 0.5f);

    // False keeps the picture's own colours rather than filling its alpha with the current brush.
    g.drawImageTransformed(knobImage, transform, false);
}

PluginEditor::PluginEditor(OndrelAudioProcessor& p) : AudioProcessorEditor(p), processorRef(p)
{
    // The range and 0.1 step match the -9 to +9 dB scale painted on the background; the value is
    // shown in the labels, so the slider's own text box and popup are turned off.
    const auto setupKnob = [this](DBSlider& slider, juce::LookAndFeel* knobLookAndFeel)
    {
        slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange(-9.0, 9.0, 0.1);
        slider.setValue(0.0);
        slider.setPopupDisplayEnabled(false, false, nullptr);
        slider.setLookAndFeel(knobLookAndFeel);
        slider.addListener(this);
    };

    const auto setupGainLabel = [this](juce::Label& label, double value)
    {
        label.setJustificationType(juce::Justification::centred);
        label.setColour(juce::Label::textColourId, juce::Colour(0xffd3d3d3));
        label.setFont(embeddedFonts->font(true, 16.0f));
        updateGainLabel(label, value);
    };

    backgroundImage =
        juce::ImageCache::getFromMemory(OndrelBinaryData::UI_png, OndrelBinaryData::UI_pngSize);

    // Same size as the background picture, so stretchToFit draws it pixel for pixel.
    setSize(800, 400);

    // One look-and-feel per knob, so each slider can show its own picture.
    lowKnobLookAndFeel = std::make_unique<ImageRotaryLookAndFeel>(juce::ImageCache::getFromMemory(
        OndrelBinaryData::Knob1_png, OndrelBinaryData::Knob1_pngSize));
    lowMidKnobLookAndFeel =
        std::make_unique<ImageRotaryLookAndFeel>(juce::ImageCache::getFromMemory(
            OndrelBinaryData::Knob2_png, OndrelBinaryData::Knob2_pngSize));
    highMidKnobLookAndFeel =
        std::make_unique<ImageRotaryLookAndFeel>(juce::ImageCache::getFromMemory(
            OndrelBinaryData::Knob3_png, OndrelBinaryData::Knob3_pngSize));
    highKnobLookAndFeel = std::make_unique<ImageRotaryLookAndFeel>(juce::ImageCache::getFromMemory(
        OndrelBinaryData::Knob4_png, OndrelBinaryData::Knob4_pngSize));

    setupKnob(lowSlider, lowKnobLookAndFeel.get());
    setupKnob(lowMidSlider, lowMidKnobLookAndFeel.get());
    setupKnob(highMidSlider, highMidKnobLookAndFeel.get());
    setupKnob(highSlider, highKnobLookAndFeel.get());

    setupGainLabel(lowLabel, 0.0);
    setupGainLabel(lowMidLabel, 0.0);
    setupGainLabel(highMidLabel, 0.0);
    setupGainLabel(highLabel, 0.0);

    for (auto* knob : {&lowSlider, &lowMidSlider, &highMidSlider, &highSlider})
        addAndMakeVisible(knob);
    for (auto* label : {&lowLabel, &lowMidLabel, &highMidLabel, &highLabel})
        addAndMakeVisible(label);

    // Made last, after the listener and labels are set up, so that each attachment takes over the
    // slider only once everything else it touches is ready.
    lowAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "lowShelfGain", lowSlider);
    lowMidAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "bell500Gain", lowMidSlider);
    highMidAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "bell3500Gain", highMidSlider);
    highAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "highShelfGain", highSlider);
}

// The look-and-feels are declared after the sliders and so destroyed first; each slider's pointer
// to them is cleared here before that happens.
PluginEditor::~PluginEditor()
{
    lowSlider.setLookAndFeel(nullptr);
    lowMidSlider.setLookAndFeel(nullptr);
    highMidSlider.setLookAndFeel(nullptr);
    highSlider.setLookAndFeel(nullptr);
}

void PluginEditor::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage(backgroundImage, getLocalBounds().toFloat(),
                    juce::RectanglePlacement::stretchToFit);
}

void PluginEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At 800 x 400 the gap is (800 - 480) / 5 = 64 and y is 140, so knobs sit at x = 64, 248, 432,
    // 616 (centres 124, 308, 492, 676) and labels at y 265 to 290, where the background art
    // expects them.
    const auto gap = (w - 480) / 5;
    const auto y = (h - 120) / 2;

    const std::array<std::pair<DBSlider*, juce::Label*>, 4> bands{{{&lowSlider, &lowLabel},
                                                                   {&lowMidSlider, &lowMidLabel},
                                                                   {&highMidSlider, &highMidLabel},
                                                                   {&highSlider, &highLabel}}};

    for (int i = 0; i < (int)bands.size(); ++i)
    {
        const auto x = gap + i * (gap + 120);
        bands[(size_t)i].first->setBounds(x, y, 120, 120);
        bands[(size_t)i].second->setBounds(x, y + 125, 120, 25);
    }
}

void PluginEditor::sliderValueChanged(juce::Slider* slider)
{
    juce::Label* label = nullptr;

    // Only the four band sliders have labels; any other slider is ignored.
    if (slider == &lowSlider)
        label = &lowLabel;
    else if (slider == &lowMidSlider)
        label = &lowMidLabel;
    else if (slider == &highMidSlider)
        label = &highMidLabel;
    else if (slider == &highSlider)
        label = &highLabel;
    else
        return;

    updateGainLabel(*label, slider->getValue());
}

void PluginEditor::updateGainLabel(juce::Label& label, double value)
{
    // Equal to zero within the framework's default tolerances, written out because JUCE 7's
    // approximatelyEqual compares differently: absolute, the smallest normal double (so
    // subnormals count as zero); relative, the double epsilon, which against zero adds nothing.
    const auto isZero =
        std::isfinite(value) && std::abs(value) <= std::numeric_limits<double>::min();

    juce::String text;

    // Keeps -0.0 from printing as "-0.0 dB"; positive values get an explicit sign, e.g. 3.5
    // becomes "+3.5 dB" and -2 becomes "-2.0 dB".
    if (isZero)
        text = "0.0 dB";
    else if (value > 0.0)
        text = "+" + juce::String(value, 1) + " dB";
    else
        text = juce::String(value, 1) + " dB";

    // No notification, so rewriting the text triggers no further callbacks.
    label.setText(text, juce::dontSendNotification);
}
