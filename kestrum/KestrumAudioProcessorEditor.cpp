#include "kestrum/KestrumAudioProcessorEditor.h"

#include <KestrumBinaryData.h>

#include <cmath>

juce::String formatGainText(double value, const juce::String& suffix)
{
    const auto magnitude = std::abs(value);
    if (magnitude < 1e-10)
        return "0.0" + suffix;
    return juce::String(value, magnitude < 1.0 ? 2 : 1) + suffix;
}

juce::String peakReadoutText(float peakHold)
{
    if (peakHold < 0.05f)
        return "0.0 dB";
    return formatGainText(peakHold * 1.5f, " dB");
}

namespace
{
juce::Image overlayPicture()
{
    return juce::ImageCache::getFromMemory(KestrumBinaryData::Gain_Reduction_UI_png,
                                           KestrumBinaryData::Gain_Reduction_UI_pngSize);
}

// Both pictures are the window's size and drawn pixel for pixel; only their part inside `area`
// and the region being repainted is drawn. Handed the whole picture, the renderer would build
// its clip over the whole window on every draw, however little is being repainted.
void drawPixelForPixel(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    const auto part = g.getClipBounds().getIntersection(area);
    g.drawImageAt(picture.getClippedImage(part), part.getX(), part.getY());
}

void setUpKnob(CursorHidingSlider& knob, CustomKnobLookAndFeel& lookAndFeel,
               const juce::String& name)
{
    knob.setLookAndFeel(&lookAndFeel);
    knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 60, 30);
    knob.setTextValueSuffix(" dB");
    knob.setName(name);
    knob.setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xff555555));
    knob.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0x00000000));
    knob.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
}
} // namespace

KestrumAudioProcessorEditor::KestrumAudioProcessorEditor(KestrumAudioProcessor& p)
    : AudioProcessorEditor(p), processorRef(p),
      knobLookAndFeel(std::make_unique<CustomKnobLookAndFeel>()),
      overlayInk(inkBounds(overlayPicture()))
{
    setSize(800, 500);
    startTimer(16);

    setUpKnob(inputSlider, *knobLookAndFeel, "inputGain");
    addAndMakeVisible(inputSlider);
    setUpKnob(outputSlider, *knobLookAndFeel, "outputGain");
    addAndMakeVisible(outputSlider);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    inputAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "inputGain", inputSlider);
    outputAttachment =
        std::make_unique<SliderAttachment>(processorRef.apvts, "outputGain", outputSlider);

    addAndMakeVisible(gainReductionMeter);

    gainReductionMeter.toFront(true);
    inputSlider.toFront(true);
    outputSlider.toFront(true);
}

KestrumAudioProcessorEditor::~KestrumAudioProcessorEditor()
{
    inputSlider.setLookAndFeel(nullptr);
    outputSlider.setLookAndFeel(nullptr);
}

// Presses that reach the editor itself over the meter or its readout strip clear the meter too.
void KestrumAudioProcessorEditor::mouseDown(const juce::MouseEvent& e)
{
    const auto meterBounds = gainReductionMeter.getBounds();
    const auto area = meterBounds.getUnion(
        {meterBounds.getX(), meterBounds.getY() + 90, meterBounds.getWidth(), 20});
    if (!area.contains(e.x, e.y))
        return;

    gainReductionMeter.level = 0.0f;
    gainReductionMeter.peakHold = 0.0f;
    gainReductionMeter.peakHoldMs = 0.0f;
    gainReductionMeter.repaint();
    repaint();
}

void KestrumAudioProcessorEditor::paint(juce::Graphics& g)
{
    const auto background =
        juce::ImageCache::getFromMemory(KestrumBinaryData::UI_png, KestrumBinaryData::UI_pngSize);
    if (background.isValid())
        drawPixelForPixel(g, background, background.getBounds());
    else
        g.fillAll(juce::Colours::black);
}

void KestrumAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    // Blending the overlay's transparent pixels would change nothing: only its ink is drawn.
    const auto overlay = overlayPicture();
    if (overlay.isValid())
        drawPixelForPixel(g, overlay, overlayInk);

    g.setColour(juce::Colours::lightgrey.withAlpha(0.9f));
    g.setFont(knobLookAndFeel->withEmbeddedTypeface(g.getCurrentFont().withHeight(15.0f)));
    g.drawText(peakReadoutText(gainReductionMeter.peakHold), readoutArea(),
               juce::Justification::centred, true);
}

juce::Rectangle<int> KestrumAudioProcessorEditor::readoutArea() const
{
    return gainReductionMeter.getBounds().translated(0, 90);
}

void KestrumAudioProcessorEditor::resized()
{
    const auto block = getLocalBounds().withSizeKeepingCentre(420, 200);
    const auto bx = block.getX();
    const auto by = block.getY();
    inputSlider.setBounds(bx - 40, by + 40, 170, 200);
    outputSlider.setBounds(bx + 310, by + 40, 170, 200);
    gainReductionMeter.setBounds(bx + 190, by - 5, 40, 200);
}

void KestrumAudioProcessorEditor::timerCallback()
{
    const auto reduction = processorRef.gainReductionDb.load(std::memory_order_relaxed);
    // Written so that a non-finite reading counts as no reduction instead of sticking in the
    // smoothed level for good.
    const auto v = reduction >= 0.1f ? juce::jmin(reduction, 10.0f) : 0.0f;
    auto& meter = gainReductionMeter;

    // Rises show at once, falls are smoothed. 0.14999998 is 1 - 0.85 in single precision.
    if (v >= meter.level)
    {
        meter.level = v;
    }
    else
    {
        meter.level = meter.level * 0.85f + v * 0.14999998f;
        if (meter.level < 0.05f)
            meter.level = 0.0f;
    }

    // A new peak is held for 2000 ms worth of sixtieths of a second, then falls 0.5 % a tick.
    if (v > meter.peakHold)
    {
        meter.peakHold = v;
        meter.peakHoldMs = 2000.0f;
    }
    else if (meter.peakHoldMs > 0.0f)
    {
        meter.peakHoldMs -= 16.666666f;
        if (meter.peakHoldMs <= 0.0f)
            meter.peakHoldMs = 0.0f;
    }
    else
    {
        meter.peakHold *= 0.995f;
        if (meter.peakHold < 0.05f)
            meter.peakHold = 0.0f;
    }

    meter.repaint();

    if (std::abs(outputSlider.getValue()) < (double)0.1f)
    {
        outputSlider.setNumDecimalPlacesToDisplay(1);
        outputSlider.repaint();
    }

    // Of all the editor draws itself, only the readout can have changed since the last tick: the
    // pictures are fixed, and the meter and the knobs ask for their own repaints. Repainting the
    // whole window would show the same pixels at the cost of two full-window picture fills.
    repaint(readoutArea());
}
