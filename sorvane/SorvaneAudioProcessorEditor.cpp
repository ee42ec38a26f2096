/*
 * Builds the window: two image knobs, input drive from 0 to 24 dB and output gain from -12 to +12
 * dB, each with an editable dB label, plus two stereo peak meters. A knob change, whether dragged
 * or typed into a label, ends in sliderValueChanged. That method stores the linear gain in the
 * processor's atomic, tells the host the state changed and rewrites both labels. A 16 ms timer
 * copies the four published meter levels and repaints a meter when its level moves, and repaints
 * both meters every 30th tick.
 */
#include "sorvane/SorvaneAudioProcessorEditor.h"

#include "common/EmbeddedFonts.h"

#include <SorvaneBinaryData.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// One colour for the value labels and their in-place text editors, so typed text matches the shown
// value.
const juce::Colour labelTextColour(0xff5e0000);

// The name "Arial" is what EmbeddedArial::getTypefaceForFont matches to hand out the embedded
// face; a new Font is built on each call.
juce::Font valueFont()
{
    return juce::Font("Arial", 14.0f, juce::Font::bold);
}

// The dB value of typed text: " dB" (this spelling only) is dropped and the leading number read.
// Text without a number, and "nan", count as 0; the value is then held within the knob's range.
float typedGain(const juce::String& text, float minimum, float maximum)
{
    // For the input knob, "12.5 dB" gives 12.5, "30 dB" gives 30 and is held at 24, and "-3" gives
    // -3 and is held at 0.
    auto value = (float)text.replace(" dB", "").getDoubleValue();
    if (std::isnan(value))
        value = 0.0f;
    return juce::jlimit(minimum, maximum, value);
}

// The label's text editor takes the label's own place, font and colour, on the background.
void styleTextEditor(juce::Label& label)
{
    if (auto* editor = label.getCurrentTextEditor())
    {
        editor->setJustification(juce::Justification::centred);
        editor->setFont(valueFont());
        editor->setColour(juce::TextEditor::textColourId, labelTextColour);
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setBorder(juce::BorderSize<int>(0));
    }
}

void setupLabel(juce::Label& label)
{
    label.setText("0.0 dB", juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, labelTextColour);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setJustificationType(juce::Justification::centred);
    // A single or double click opens the editor, and losing focus keeps the typed text instead of
    // discarding it, so the text reaches onTextChange.
    label.setEditable(true, true, false);
    label.setFont(valueFont());
}

// paint, resized and the timer all take meter bounds from these two functions, so drawing, the
// meter components and the repaint areas coincide. In the 500 by 500 window the input meter is
// {50, 380, 400, 20} and the output meter is {50, 435, 400, 20}.
juce::Rectangle<int> inputMeterBounds(int w, int h)
{
    return {50, h - 120, w - 100, 20};
}
juce::Rectangle<int> outputMeterBounds(int w, int h)
{
    return {50, h - 65, w - 100, 20};
}
} // namespace

// While one of these exists, EmbeddedArial is the framework's default look-and-feel, so components
// without their own, such as the labels and their editors, get "Arial" from the embedded fonts.
// The destructor clears the default before the lookAndFeel member is destroyed.
struct SorvaneAudioProcessorEditor::ArialFromEmbeddedFonts final
{
    ArialFromEmbeddedFonts() { juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel); }
    ~ArialFromEmbeddedFonts() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // The framework's default drawing, with "Arial" answered by the embedded Liberation Sans (its
    // metric twin).
    struct EmbeddedArial final : juce::LookAndFeel_V4
    {
        EmbeddedArial() = default;

        juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override
        {
            if (font.getTypefaceName() != "Arial")
                return LookAndFeel_V4::getTypefaceForFont(font);
            return fonts->faceFor(font);
        }

        // One EmbeddedFonts object is shared by all live holders of this pointer, rather than
        // loaded once per editor.
        juce::SharedResourcePointer<quorbell::EmbeddedFonts> fonts;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EmbeddedArial)
    };

    EmbeddedArial lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArialFromEmbeddedFonts)
};

SorvaneAudioProcessorEditor::SorvaneAudioProcessorEditor(SorvaneAudioProcessor& p)
    : AudioProcessorEditor(p), processorRef(p)
{
    setSize(500, 500);

    backgroundImage =
        juce::ImageCache::getFromMemory(SorvaneBinaryData::UI_png, SorvaneBinaryData::UI_pngSize);

    const auto inputImage = juce::ImageCache::getFromMemory(SorvaneBinaryData::INPUT_png,
                                                            SorvaneBinaryData::INPUT_pngSize);
    const auto outputImage = juce::ImageCache::getFromMemory(SorvaneBinaryData::OUTPUT_png,
                                                             SorvaneBinaryData::OUTPUT_pngSize);
    // If an image fails to load, its knob stays invisible, since drawRotarySlider draws nothing
    // for an invalid image.
    inputKnobLookAndFeel.setKnobImage(inputImage);
    outputKnobLookAndFeel.setKnobImage(outputImage);

    const auto fullTurn = juce::MathConstants<float>::twoPi;
    // Both knobs turn a full circle from angle 0, so the minimum and the maximum share one angle;
    // 12 dB on the input knob is proportion 0.5, a half turn.
    setupKnob(inputSlider, 0.0f, 24.0f, 0.0f, 0.0f, fullTurn);
    setupKnob(outputSlider, -12.0f, 12.0f, 0.0f, 0.0f, fullTurn);

    inputSlider.setLookAndFeel(&inputKnobLookAndFeel);
    outputSlider.setLookAndFeel(&outputKnobLookAndFeel);

    inputSlider.setVisible(true);
    inputSlider.setEnabled(true);
    outputSlider.setVisible(true);
    outputSlider.setEnabled(true);
    addAndMakeVisible(inputSlider);
    addAndMakeVisible(outputSlider);

    setupLabel(inputLabel);
    inputLabel.onEditorShow = [this] { styleTextEditor(inputLabel); };
    // sendNotificationSync runs sliderValueChanged at once, which stores the gain and rewrites the
    // label with the value snapped to 0.1 dB: typing "3.14" ends as "3.1 dB".
    inputLabel.onTextChange = [this] {
        inputSlider.setValue(typedGain(inputLabel.getText(), 0.0f, 24.0f),
                             juce::sendNotificationSync);
    };
    addAndMakeVisible(inputLabel);

    setupLabel(outputLabel);
    outputLabel.onEditorShow = [this] { styleTextEditor(outputLabel); };
    outputLabel.onTextChange = [this]
    {
        outputSlider.setValue(typedGain(outputLabel.getText(), -12.0f, 12.0f),
                              juce::sendNotificationSync);
    };
    addAndMakeVisible(outputLabel);

    // The knobs start from the processor's current gains in dB; dontSendNotification keeps this
    // from writing the gains back or telling the host that the state changed.
    const float inputDb =
        juce::Decibels::gainToDecibels(processorRef.inputGain.load(std::memory_order_relaxed));
    const float outputDb =
        juce::Decibels::gainToDecibels(processorRef.outputGain.load(std::memory_order_relaxed));
    inputSlider.setValue(inputDb, juce::dontSendNotification);
    outputSlider.setValue(outputDb, juce::dontSendNotification);

    updateGainLabels();

    addAndMakeVisible(inputMeterArea);
    addAndMakeVisible(outputMeterArea);

    // -100 lies far below any published peak level, so the first tick counts every meter as moved
    // and repaints it.
    std::fill(std::begin(lastMeterLevels), std::end(lastMeterLevels), -100.0f);
    repaintTickCount = 0;

    startTimer(16);
}

SorvaneAudioProcessorEditor::~SorvaneAudioProcessorEditor()
{
    // After this, no slider keeps a pointer to a knob look-and-feel, and stopTimer ends the ticks
    // that read processorRef.
    inputSlider.setLookAndFeel(nullptr);
    outputSlider.setLookAndFeel(nullptr);
    stopTimer();
}

void SorvaneAudioProcessorEditor::setupKnob(juce::Slider& slider, float minimum, float maximum,
                                            float initialValue, float rotaryStartAngle,
                                            float rotaryEndAngle)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // Steps of 0.1 dB match the labels' one decimal, and a typed value is snapped to that step.
    slider.setRange((double)minimum, (double)maximum, 0.1);
    slider.setValue((double)initialValue, juce::sendNotificationAsync);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters(rotaryStartAngle, rotaryEndAngle, true);
    // Dragging 300 pixels sweeps the whole range.
    slider.setMouseDragSensitivity(300);
    slider.addListener(this);
}

void SorvaneAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    // Any other slider stores no gain and only refreshes the labels.
    auto* gain = slider == &inputSlider    ? &processorRef.inputGain
                 : slider == &outputSlider ? &processorRef.outputGain
                                           : nullptr;
    if (gain != nullptr)
    {
        // The knob holds dB and the processor holds linear gain: 6 dB stores about 1.995, and -12
        // dB about 0.2512.
        gain->store(juce::Decibels::decibelsToGain((float)slider->getValue()),
                    std::memory_order_relaxed);

        // The gains are no host parameters, so this notice is the host's only sign that the
        // project has changed and must be saved: a drag, a click and a typed value all end here.
        processorRef.updateHostDisplay(
            juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged(true));
    }

    updateGainLabels();
}

void SorvaneAudioProcessorEditor::updateGainLabels()
{
    inputLabel.setText(juce::String(inputSlider.getValue(), 1) + " dB", juce::dontSendNotification);
    outputLabel.setText(juce::String(outputSlider.getValue(), 1) + " dB",
                        juce::dontSendNotification);
}

void SorvaneAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // a is half the width, and b centres a 120-pixel knob in each half: at width 500, a is 250 and
    // b is 65, so the knobs sit at x 65 and x 315.
    const int a = w / 2;
    const int b = (a - 120) / 2;

    inputSlider.setBounds(b, 100, 120, 120);
    inputLabel.setBounds(b, 230, 120, 25);
    outputSlider.setBounds(a + b, 100, 120, 120);
    outputLabel.setBounds(a + b, 230, 120, 25);
    inputMeterArea.setBounds(inputMeterBounds(w, h));
    outputMeterArea.setBounds(outputMeterBounds(w, h));
}

void SorvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    drawStereoMeter(g, inputMeterBounds(w, h), meterLevels[0], meterLevels[1]);
    drawStereoMeter(g, outputMeterBounds(w, h), meterLevels[2], meterLevels[3]);

    if (backgroundImage.isValid())
    {
        g.drawImageWithin(backgroundImage, 0, 0, w, h,
                          juce::RectanglePlacement(juce::RectanglePlacement::fillDestination));
    }
    else
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2a1a0a), 0.0f, 0.0f,
                                               juce::Colour(0xff4a3a2a), 0.0f, (float)h, false));
        g.fillAll();
    }

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font("Arial", 10.0f, juce::Font::plain));

    // The scale boxes are 20 pixels wide. At width 500 the -12 and -6 boxes centre on x 250 and x
    // 350, which is where toFraction puts -12 and -6 dB on a meter running from 50 to 450.
    const auto minus12X = (float)((w - 100) / 2 + 40);
    const auto minus6X = (float)((3 * (w - 100)) / 4 + 40);
    const auto zeroX = (float)w - 60.0f;
    struct ScaleText
    {
        const char* text;
        juce::Rectangle<float> area;
        juce::Justification justification;
    };
    const ScaleText scaleTexts[] = {
        {"-12", {minus12X, (float)(h - 95), 20.0f, 12.0f}, juce::Justification::centred},
        {"-6", {minus6X, (float)(h - 95), 20.0f, 12.0f}, juce::Justification::centred},
        {"0", {zeroX, (float)(h - 110), 20.0f, 12.0f}, juce::Justification::centredRight},
        {"-12", {minus12X, (float)(h - 40), 20.0f, 12.0f}, juce::Justification::centred},
        {"-6", {minus6X, (float)(h - 40), 20.0f, 12.0f}, juce::Justification::centred},
        {"0", {zeroX, (float)(h - 55), 20.0f, 12.0f}, juce::Justification::centredRight},
    };
    for (const auto& scaleText : scaleTexts)
        g.drawText(scaleText.text, scaleText.area, scaleText.justification);

    g.setFont(juce::Font("Arial", 8.0f, juce::Font::bold));
    // Each letter sits in its channel's half of a meter: the input meter starts at h - 120 and
    // splits at h - 110.
    g.drawText("L", 52, h - 119, 10, 8, juce::Justification::centredLeft);
    g.drawText("R", 52, h - 109, 10, 8, juce::Justification::centredLeft);
    g.drawText("L", 52, h - 64, 10, 8, juce::Justification::centredLeft);
    g.drawText("R", 52, h - 54, 10, 8, juce::Justification::centredLeft);
}

void SorvaneAudioProcessorEditor::drawStereoMeter(juce::Graphics& g, juce::Rectangle<int> bounds,
                                                  float leftLevel, float rightLevel) const
{
    g.setColour(juce::Colour(0xff1a1a1a));
    g.fillRoundedRectangle(bounds.toFloat(), 2.0f);

    auto toFraction = [](float level)
    {
        // Levels at or below 0.00001 count as -100 dB, and -24 to 0 dB maps onto 0 to 1. A level
        // of 0.5 is about -6.02 dB, giving fraction 0.749; any level above 1 fills the bar.
        const float decibels = level > 0.00001f ? juce::Decibels::gainToDecibels(level) : -100.0f;
        return juce::jlimit(0.0f, 1.0f, (decibels + 24.0f) / 24.0f);
    };
    const float leftFraction = toFraction(leftLevel);
    const float rightFraction = toFraction(rightLevel);

    auto fillSegment =
        [&g](int x0, int y, int width, int height, int cy, juce::uint32 dark, juce::uint32 bright)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(dark), (float)x0, (float)cy,
                                               juce::Colour(bright), (float)(x0 + width), (float)cy,
                                               false));
        g.fillRect(x0, y, width, height);
    };

    auto drawMeterBar = [&fillSegment](juce::Rectangle<int> bar, float fraction)
    {
        if (fraction <= 0.0f)
            return;

        const int x = bar.getX();
        const int y = bar.getY();
        const int w = bar.getWidth();
        const int h = bar.getHeight();
        const int cy = y + h / 2;
        const int filled = juce::jmax(0, juce::roundToInt((float)w * fraction));

        // The bar is split into three shaded segments at half and three quarters of its width,
        // that is at -12 and -6 dB. With width 400, fraction 0.9 fills 360 pixels: 200 in the
        // first segment, 100 in the second and 60 in the third, which starts at x + 300.
        if (fraction <= 0.5f)
        {
            fillSegment(x, y, filled, h, cy, 0xff004400, 0xff00aa00);
        }
        else if (fraction <= 0.75f)
        {
            const int half = juce::jmax(0, juce::roundToInt((float)w * 0.5f));
            fillSegment(x, y, half, h, cy, 0xff004400, 0xff00aa00);
            fillSegment(x + half, y, juce::jmax(0, filled - half), h, cy, 0xffaaaa00, 0xffffff00);
        }
        else
        {
            const int r = juce::roundToInt((float)w * 0.5f);
            const int half = juce::jmax(0, r);
            const int yellowWidth = juce::roundToInt((float)w * 0.75f) - r;
            const int xr = x + half + yellowWidth;
            fillSegment(x, y, half, h, cy, 0xff004400, 0xff00aa00);
            fillSegment(x + half, y, yellowWidth, h, cy, 0xffaaaa00, 0xffffff00);
            fillSegment(xr, y, juce::jmax(0, x + filled - xr), h, cy, 0xffaa0000, 0xffff0000);
        }
    };

    // The top half shows the left channel and the bottom half the right, so a 20-pixel meter
    // splits into two 10-pixel bars.
    const int half = bounds.getHeight() / 2;
    drawMeterBar({bounds.getX(), bounds.getY(), bounds.getWidth(), juce::jmax(0, half)},
                 leftFraction);
    drawMeterBar({bounds.getX(), bounds.getY() + half, bounds.getWidth(), juce::jmax(0, half)},
                 rightFraction);

    g.setColour(juce::Colour(0xff444444));
    if (bounds.getWidth() > 0)
        g.drawHorizontalLine(bounds.getY() + half, (float)bounds.getX(), (float)bounds.getRight());

    g.setColour(juce::Colour(0xff666666));
    g.drawRoundedRectangle(bounds.toFloat(), 2.0f, 1.0f);
}

void SorvaneAudioProcessorEditor::timerCallback()
{
    const float levels[4] = {processorRef.inputLevelLeft.load(std::memory_order_relaxed),
                             processorRef.inputLevelRight.load(std::memory_order_relaxed),
                             processorRef.outputLevelLeft.load(std::memory_order_relaxed),
                             processorRef.outputLevelRight.load(std::memory_order_relaxed)};

    // A change of more than 0.005 in linear level counts as movement; smaller changes skip the
    // repaint.
    auto moved = [this, &levels](int i)
    { return std::abs(levels[i] - lastMeterLevels[i]) > 0.005f; };
    const bool inputChanged = moved(0) || moved(1);
    const bool outputChanged = moved(2) || moved(3);

    // The levels are copied on every tick, whether or not a repaint follows, so any later paint
    // draws current levels.
    std::copy(std::begin(levels), std::end(levels), std::begin(meterLevels));

    const int w = getWidth();
    const int h = getHeight();
    if (inputChanged)
    {
        lastMeterLevels[0] = levels[0];
        lastMeterLevels[1] = levels[1];
        repaint(inputMeterBounds(w, h));
    }
    if (outputChanged)
    {
        lastMeterLevels[2] = levels[2];
        lastMeterLevels[3] = levels[3];
        repaint(outputMeterBounds(w, h));
    }

    // About every 480 ms both meters are repainted regardless, which catches decays too small to
    // pass the threshold.
    if (++repaintTickCount >= 30)
    {
        repaintTickCount = 0;
        repaint(inputMeterBounds(w, h));
        repaint(outputMeterBounds(w, h));
    }
}
