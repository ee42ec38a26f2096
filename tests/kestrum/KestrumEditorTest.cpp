/*
 * Tests the editor's text helpers, its layout, the knobs' link to the processor's parameters, the
 * gain-reduction meter's motion and peak hold, clearing the meter with a press, and what the
 * editor paints. The fixture builds one processor and its editor, and `tick` stands in for the
 * audio thread and the timer: it stores a gain reduction in the processor's atomic and then calls
 * the editor's timer callback directly. Each call of `timerCallback` is therefore one meter frame,
 * so the tests step the meter frame by frame without waiting on real time.
 */
#include "KestrumEditorProbe.h"

#include <KestrumBinaryData.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using kestrum::test::mouseEventFor;
using kestrum::test::parameterDb;
using kestrum::test::setParameterDb;

// Members are built in declaration order, so `editor` exists before `meter` binds to the meter
// inside it; reordering them would bind the reference to an editor not yet built.
struct KestrumEditorTest : ::testing::Test
{
    KestrumAudioProcessor processor;
    KestrumAudioProcessorEditor editor{processor};
    GainReductionMeterComponent& meter = KestrumEditorProbe::meter(editor);

    // The value is stored once and every one of the `ticks` frames reads it, so tick(0.0f, 120) is
    // 120 frames with no reduction. A relaxed store is enough here because the callback runs on
    // the same thread.
    void tick(float gainReductionDb, int ticks = 1)
    {
        processor.gainReductionDb.store(gainReductionDb, std::memory_order_relaxed);
        for (int i = 0; i < ticks; ++i)
            editor.timerCallback();
    }
};
} // namespace

// Magnitudes below one get two decimals and the rest one. The choice is made on the unrounded
// value, so 0.999 still reads "1.00 dB", and values as small as ±5e-11 read "0.0 dB" with no minus
// sign.
TEST(KestrumEditorText, FormatGainText)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{0.0, "0.0 dB"},  {5e-11, "0.0 dB"},  {-5e-11, "0.0 dB"},
                 {0.6, "0.60 dB"}, {-0.5, "-0.50 dB"}, {0.999, "1.00 dB"},
                 {1.0, "1.0 dB"},  {6.0, "6.0 dB"},    {-12.34, "-12.3 dB"}};

    for (const auto& c : cases)
        EXPECT_EQ(formatGainText(c.value, " dB"), c.text) << c.value;
    EXPECT_EQ(formatGainText(6.0, ""), "6.0");
}

// The readout is the held peak times 1.5, but a peak of 0.04 reads "0.0 dB" rather than "0.06 dB",
// while 0.06 reads "0.09 dB".
TEST(KestrumEditorText, PeakReadoutShowsOneAndAHalfTimesTheHeldPeak)
{
    const struct
    {
        float peakHold;
        const char* text;
    } cases[] = {{0.0f, "0.0 dB"}, {0.04f, "0.0 dB"}, {0.06f, "0.09 dB"}, {0.6f, "0.90 dB"},
                 {1.0f, "1.5 dB"}, {4.0f, "6.0 dB"},  {10.0f, "15.0 dB"}};

    for (const auto& c : cases)
        EXPECT_EQ(peakReadoutText(c.peakHold), c.text) << c.peakHold;
}

// Children are painted in the order they were added, so the meter comes first and the knobs are
// drawn over it; the paint tests rely on these exact bounds.
TEST_F(KestrumEditorTest, LayoutAndStackingAt800By500)
{
    EXPECT_EQ(editor.getWidth(), 800);
    EXPECT_EQ(editor.getHeight(), 500);
    EXPECT_EQ(KestrumEditorProbe::input(editor).getBounds(),
              juce::Rectangle<int>(150, 190, 170, 200));
    EXPECT_EQ(KestrumEditorProbe::output(editor).getBounds(),
              juce::Rectangle<int>(500, 190, 170, 200));
    EXPECT_EQ(meter.getBounds(), juce::Rectangle<int>(380, 145, 40, 200));

    ASSERT_EQ(editor.getNumChildComponents(), 3);
    EXPECT_EQ(editor.getChildComponent(0), &meter);
    EXPECT_EQ(editor.getChildComponent(1), &KestrumEditorProbe::input(editor));
    EXPECT_EQ(editor.getChildComponent(2), &KestrumEditorProbe::output(editor));
    EXPECT_TRUE(editor.isTimerRunning());
    EXPECT_EQ(editor.getTimerInterval(), 16);
}

// The link runs both ways: setting the parameter moves the knob, and a synchronous setValue on the
// knob writes the parameter. The knob's text comes from the parameter, with two decimals.
TEST_F(KestrumEditorTest, KnobsShowAndSetTheParameters)
{
    auto& input = KestrumEditorProbe::input(editor);
    auto& output = KestrumEditorProbe::output(editor);
    EXPECT_EQ(input.getName(), "inputGain");
    EXPECT_EQ(output.getName(), "outputGain");
    EXPECT_EQ(input.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(input.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_EQ(input.getMinimum(), 0.0);
    EXPECT_EQ(input.getMaximum(), 24.0);
    EXPECT_EQ(output.getMinimum(), -24.0);
    EXPECT_EQ(output.getMaximum(), 0.0);

    setParameterDb(processor, "inputGain", 12.0f);
    setParameterDb(processor, "outputGain", -6.5f);
    EXPECT_DOUBLE_EQ(input.getValue(), 12.0);
    EXPECT_EQ(input.getTextFromValue(input.getValue()), "12.00 dB");
    EXPECT_EQ(output.getTextFromValue(output.getValue()), "-6.50 dB");

    output.setValue(-3.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(parameterDb(processor, "outputGain"), -3.25f);
}

// Each case first resets both gains to ±12 dB, so every expected value differs from the starting
// one and a box that ignored the typing would fail.
TEST_F(KestrumEditorTest, TextTypedIntoAKnobsBoxIsReadByTheParameter)
{
    // Typing into a value box as the user does: open its editor, replace the text, confirm.
    const auto type = [](juce::Slider& knob, const juce::String& text)
    {
        juce::Label* box = nullptr;
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                box = label;
        ASSERT_NE(box, nullptr);
        box->showEditor();
        ASSERT_NE(box->getCurrentTextEditor(), nullptr);
        box->getCurrentTextEditor()->setText(text, false);
        // An ASSERT inside this lambda returns only from the lambda, so the checks after `type`
        // still run and report their own failures.
        box->hideEditor(false);
    };

    const struct
    {
        const char* id;
        const char* text;
        float decibels;
    } cases[] = {{"inputGain", "6.5", 6.5f},      {"inputGain", "30 dB", 24.0f},
                 {"inputGain", "abc", 0.0f},      {"outputGain", "-7.25 dB", -7.25f},
                 {"outputGain", "-inf", -24.0f},  {"inputGain", "nan", 0.0f},
                 {"outputGain", "-NaN dB", 0.0f}, {"inputGain", "Infinity", 24.0f}};

    auto& input = KestrumEditorProbe::input(editor);
    auto& output = KestrumEditorProbe::output(editor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " \"" + c.text + "\"");
        setParameterDb(processor, "inputGain", 12.0f);
        setParameterDb(processor, "outputGain", -12.0f);
        auto& knob = juce::String(c.id) == "inputGain" ? input : output;

        type(knob, c.text);

        EXPECT_EQ(knob.getValue(), static_cast<double>(c.decibels));
        EXPECT_FLOAT_EQ(parameterDb(processor, c.id), c.decibels);
    }
}

TEST_F(KestrumEditorTest, OutputKnobShowsOneDecimalPlaceNearZero)
{
    auto& output = KestrumEditorProbe::output(editor);

    setParameterDb(processor, "outputGain", -6.0f);
    tick(0.0f);
    // The tick is needed because the number of decimals shown follows the parameter in the timer
    // callback, not when the parameter is set.
    EXPECT_EQ(output.getNumDecimalPlacesToDisplay(), 2);

    setParameterDb(processor, "outputGain", -0.09f);
    tick(0.0f);
    EXPECT_EQ(output.getNumDecimalPlacesToDisplay(), 1);
    // The text still comes from the parameter.
    EXPECT_EQ(output.getTextFromValue(output.getValue()), "-0.09 dB");
}

TEST_F(KestrumEditorTest, LevelRisesAtOnceAndFallsSmoothly)
{
    tick(10.0f);
    EXPECT_EQ(meter.level, 10.0f);

    // A fall moves the level 15% of the way to the input on each frame: 10 → 8.5 → 7.225.
    tick(0.0f);
    EXPECT_NEAR(meter.level, 8.5f, 1e-5f);
    tick(0.0f);
    EXPECT_NEAR(meter.level, 7.225f, 1e-5f);

    // The count starts at 2 for the two falling frames already made. 10 × 0.85^32 ≈ 0.055 is still
    // shown, and the 33rd frame would give ≈ 0.047, which snaps to zero.
    int ticks = 2;
    while (meter.level > 0.0f && ticks < 100)
    {
        EXPECT_GE(meter.level, 0.05f);
        tick(0.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 33); // 10 * 0.85^33 is the first value below 0.05

    tick(3.0f);
    EXPECT_EQ(meter.level, 3.0f);
    // A lower input falls smoothly even right after a jump up: 3 × 0.85 + 1 × 0.15 = 2.7.
    tick(1.0f);
    EXPECT_NEAR(meter.level, 3.0f * 0.85f + 1.0f * 0.15f, 1e-5f);
}

TEST_F(KestrumEditorTest, InputBelowATenthOrNotANumberCountsAsZeroAndIsCappedAtTen)
{
    const struct
    {
        float gainReductionDb;
        float shown;
    } cases[] = {{0.09f, 0.0f},
                 {0.1f, 0.1f},
                 {7.5f, 7.5f},
                 {12.0f, 10.0f},
                 {std::numeric_limits<float>::infinity(), 10.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};

    for (const auto& c : cases)
    {
        // A fresh editor for each case keeps a peak held from an earlier case out of the result.
        // On its first frame the level rises at once, so level and held peak both equal the
        // clamped input.
        KestrumAudioProcessorEditor fresh(processor);
        processor.gainReductionDb.store(c.gainReductionDb, std::memory_order_relaxed);
        fresh.timerCallback();
        EXPECT_EQ(KestrumEditorProbe::meter(fresh).level, c.shown) << c.gainReductionDb;
        EXPECT_EQ(KestrumEditorProbe::meter(fresh).peakHold, c.shown) << c.gainReductionDb;
    }
}

TEST_F(KestrumEditorTest, PeakIsHeldFor121TicksThenDecays)
{
    tick(4.0f);
    EXPECT_EQ(meter.peakHold, 4.0f);
    EXPECT_EQ(meter.peakHoldMs, 2000.0f);

    tick(0.0f, 120);
    EXPECT_EQ(meter.peakHold, 4.0f);
    EXPECT_GT(meter.peakHoldMs, 0.0f);

    tick(0.0f);
    // The frame on which the countdown reaches zero still keeps the peak; decay starts on the next
    // frame.
    EXPECT_EQ(meter.peakHoldMs, 0.0f);
    EXPECT_EQ(meter.peakHold, 4.0f);

    tick(0.0f);
    EXPECT_NEAR(meter.peakHold, 4.0f * 0.995f, 1e-5f);
    tick(0.0f);
    EXPECT_NEAR(meter.peakHold, 4.0f * 0.995f * 0.995f, 1e-5f);

    // 0.995^n falls below 0.05 / 4 only after hundreds of ticks; then the peak is gone.
    tick(0.0f, 1000);
    EXPECT_EQ(meter.peakHold, 0.0f);
}

TEST_F(KestrumEditorTest, OnlyAHigherPeakRestartsTheHold)
{
    tick(4.0f);
    tick(0.0f, 10);
    const auto remaining = meter.peakHoldMs;

    // A peak equal to the held one does not restart the 2000 ms countdown; only a strictly higher
    // one resets both the peak and the countdown.
    tick(4.0f); // equal: the countdown goes on
    EXPECT_LT(meter.peakHoldMs, remaining);
    EXPECT_EQ(meter.peakHold, 4.0f);

    tick(4.5f);
    EXPECT_EQ(meter.peakHold, 4.5f);
    EXPECT_EQ(meter.peakHoldMs, 2000.0f);
}

TEST_F(KestrumEditorTest, PressOnTheMeterAreaClearsTheMeterWhateverTheButton)
{
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);

    tick(5.0f);
    // (100, 300) lies outside the meter's bounds (380, 145, 40, 200), so this press changes
    // nothing; (400, 340) lies inside and clears the level, the held peak and the countdown. The
    // right button shows that any button works.
    editor.mouseDown(mouseEventFor(editor, right, {100.0f, 300.0f}));
    EXPECT_EQ(meter.level, 5.0f);

    editor.mouseDown(mouseEventFor(editor, right, {400.0f, 340.0f}));
    EXPECT_EQ(meter.level, 0.0f);
    EXPECT_EQ(meter.peakHold, 0.0f);
    EXPECT_EQ(meter.peakHoldMs, 0.0f);
}

// The value boxes draw their text in 0xff555555 on nothing: no background and no outline, so the
// picture behind them shows.
TEST_F(KestrumEditorTest, ValueBoxesShowGreyTextOnATransparentBox)
{
    for (auto* knob : {&KestrumEditorProbe::input(editor), &KestrumEditorProbe::output(editor)})
    {
        SCOPED_TRACE(knob->getName());
        juce::Label* box = nullptr;
        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                box = label;
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->getText().isNotEmpty());

        const auto shot = box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
        int textPixels = 0, clearPixels = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
            {
                const auto pixel = shot.getPixelAt(x, y);
                if (pixel.getAlpha() == 0)
                    ++clearPixels;
                else if (pixel.getAlpha() == 255)
                {
                    ASSERT_EQ(pixel.getARGB(), 0xff555555u) << x << ", " << y;
                    ++textPixels;
                }
            }
        EXPECT_GT(textPixels, 10);
        // Everything but the glyphs is see-through, the edges (where an outline would be) too.
        EXPECT_GT(clearPixels, shot.getWidth() * shot.getHeight() / 2);
        for (const auto corner : {juce::Point<int>(0, 0),
                                  {shot.getWidth() - 1, 0},
                                  {0, shot.getHeight() - 1},
                                  {shot.getWidth() - 1, shot.getHeight() - 1}})
            EXPECT_EQ(shot.getPixelAt(corner.x, corner.y).getAlpha(), 0) << corner.toString();
    }
}

TEST_F(KestrumEditorTest, PaintsBackgroundChildrenOverlayAndReadout)
{
    tick(4.0f);
    const auto shot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);

    // Background pixels come straight from the picture; the bezel overlay covers the meter's
    // edge; the readout is drawn in light grey over the meter's lower part.
    const auto background =
        juce::ImageCache::getFromMemory(KestrumBinaryData::UI_png, KestrumBinaryData::UI_pngSize);
    // (60, 300) lies outside every child, so it must be the background picture's own pixel.
    EXPECT_EQ(shot.getPixelAt(60, 300).getARGB(), background.getPixelAt(60, 300).getARGB());
    // (375, 250) is just left of the meter's bounds, where the dark bezel overlay covers the
    // meter's edge.
    EXPECT_LT(shot.getPixelAt(375, 250).getPerceivedBrightness(), 0.2f);

    int readoutPixels = 0;
    // This box lies within the meter's lower part, where the readout text is drawn.
    for (int y = 326; y < 345; ++y)
        for (int x = 382; x < 418; ++x)
            readoutPixels += shot.getPixelAt(x, y).getPerceivedBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(readoutPixels, 20);

    editor.mouseDown(mouseEventFor(editor, juce::ModifierKeys(), {400.0f, 250.0f}));
    const auto cleared = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(cleared.getPixelAt(60, 300).getARGB(), shot.getPixelAt(60, 300).getARGB());
    // After the press the bar inside the meter at (400, 300) is gone, so that pixel changes, while
    // the pixel outside every child stays the same.
    EXPECT_NE(cleared.getPixelAt(400, 300).getARGB(), shot.getPixelAt(400, 300).getARGB());
}
