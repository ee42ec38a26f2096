/*
 * Drives the processor's editor as a user and the host would, then reads back its state and its
 * pixels. EditorFixture builds a processor with given gains, asks it for its editor, and reaches
 * the two knobs, their two labels and the meters by child index. Tests then set knob values, type
 * into labels, store channel levels and call timerCallback directly. They check the processor's
 * gains, the label texts, the areas handed to a recording cached image, and the shades of a
 * painted image. Paint tests tick once before painting, because paint draws the levels of the last
 * tick.
 */
#include "sorvane/SorvaneAudioProcessor.h"
#include "sorvane/SorvaneAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// One processor and the editor it creates, with the editor's children by role. The children are
// in the order the editor adds them, back to front.
struct EditorFixture
{
    // Gains are stored before createEditor so that the editor's first knob values come from them.
    // The dynamic_cast leaves editor null if the processor hands back another editor type.
    explicit EditorFixture(float inputGain = 1.0f, float outputGain = 1.0f)
    {
        processor.inputGain.store(inputGain);
        processor.outputGain.store(outputGain);
        editor.reset(dynamic_cast<SorvaneAudioProcessorEditor*>(processor.createEditor()));
    }

    // Children 0 and 1 are the input and output knobs. A reference dynamic_cast throws
    // std::bad_cast if the child at i is not a slider.
    juce::Slider& slider(int i)
    {
        return dynamic_cast<juce::Slider&>(*editor->getChildComponent(i));
    }
    // The labels follow the knobs at children 2 and 3, so label(inputKnob) holds the input knob's
    // text.
    juce::Label& label(int i)
    {
        return dynamic_cast<juce::Label&>(*editor->getChildComponent(2 + i));
    }

    // These are the values the editor's timer reads; nothing drawn changes until timerCallback
    // runs.
    void setLevels(float inLeft, float inRight, float outLeft, float outRight)
    {
        processor.inputLevelLeft.store(inLeft);
        processor.inputLevelRight.store(inRight);
        processor.outputLevelLeft.store(outLeft);
        processor.outputLevelRight.store(outRight);
    }

    // Renders the editor and its children into a transparent image of the editor's current size,
    // without needing a window.
    juce::Image paint()
    {
        juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
        return image;
    }

    // Declared before editor, so the editor is destroyed before the processor.
    SorvaneAudioProcessor processor;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

constexpr int inputKnob = 0;
constexpr int outputKnob = 1;

// Commits text through the label's own text editor, as typing and pressing Return does.
void type(juce::Label& label, const juce::String& text)
{
    // showEditor opens the label's text editor. setText with false sends no change message, and
    // hideEditor(false) keeps the text and commits it through the label's own text-changed
    // handling.
    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText(text, false);
    label.hideEditor(false);
}
} // namespace

TEST(SorvaneEditor, LaysOutKnobsLabelsAndMeterAreasAt500By500)
{
    EditorFixture f;
    ASSERT_EQ(f.editor->getWidth(), 500);
    ASSERT_EQ(f.editor->getHeight(), 500);
    ASSERT_EQ(f.editor->getNumChildComponents(), 6);

    // Back to front: the two knobs, their labels beneath them, then the input and output meters.
    const juce::Rectangle<int> expected[] = {{65, 100, 120, 120}, {315, 100, 120, 120},
                                             {65, 230, 120, 25},  {315, 230, 120, 25},
                                             {50, 380, 400, 20},  {50, 435, 400, 20}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(f.editor->getChildComponent(i)->getBounds(), expected[i]) << "child " << i;
        EXPECT_TRUE(f.editor->getChildComponent(i)->isVisible()) << "child " << i;
    }
    EXPECT_NE(dynamic_cast<juce::Slider*>(f.editor->getChildComponent(0)), nullptr);
    EXPECT_NE(dynamic_cast<juce::Slider*>(f.editor->getChildComponent(1)), nullptr);
    EXPECT_NE(dynamic_cast<juce::Label*>(f.editor->getChildComponent(2)), nullptr);
    EXPECT_NE(dynamic_cast<juce::Label*>(f.editor->getChildComponent(3)), nullptr);

    // Odd sizes divide with truncation.
    f.editor->setSize(501, 333);
    EXPECT_EQ(f.slider(inputKnob).getBounds(), juce::Rectangle<int>(65, 100, 120, 120));
    EXPECT_EQ(f.slider(outputKnob).getBounds(), juce::Rectangle<int>(315, 100, 120, 120));
    // At 501 x 333 the meters stay 50 pixels from the left and 120 and 65 pixels above the bottom,
    // and they grow one pixel wider with the editor.
    EXPECT_EQ(f.editor->getChildComponent(4)->getBounds(), juce::Rectangle<int>(50, 213, 401, 20));
    EXPECT_EQ(f.editor->getChildComponent(5)->getBounds(), juce::Rectangle<int>(50, 268, 401, 20));
}

// 6.2831855f is 2 pi as a float, so each knob makes one turn over its range and stops at the ends.
// Both knobs are expected to use a 0.1 dB step and a drag sensitivity of 300.
TEST(SorvaneEditor, KnobsAreFullTurnRotariesOverTheirDbRanges)
{
    EditorFixture f;
    struct Case
    {
        int knob;
        double minimum, maximum;
    };
    for (const auto& c : {Case{inputKnob, 0.0, 24.0}, Case{outputKnob, -12.0, 12.0}})
    {
        auto& s = f.slider(c.knob);
        EXPECT_EQ(s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ(s.getMinimum(), c.minimum);
        EXPECT_EQ(s.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(s.getInterval(), 0.1);
        EXPECT_EQ(s.getTextBoxPosition(), juce::Slider::NoTextBox);
        const auto rotary = s.getRotaryParameters();
        EXPECT_EQ(rotary.startAngleRadians, 0.0f);
        EXPECT_EQ(rotary.endAngleRadians, 6.2831855f);
        EXPECT_TRUE(rotary.stopAtEnd);
        EXPECT_EQ(s.getMouseDragSensitivity(), 300);
    }
}

TEST(SorvaneEditor, InitialKnobValuesComeFromTheProcessorGainsWithoutWritingThemBack)
{
    struct Case
    {
        float inputGain, outputGain;
        double inputDb, outputDb;
        const char* inputText;
        const char* outputText;
    };
    // Gains are linear and knob values are in dB (20 log10): 15.848933 is +24 dB, 0.25118864 is
    // -12 dB, and 1.2 is 1.58 dB, shown as 1.6 on the 0.1 step. Gain 0 (minus infinity dB), and 24
    // dB on the output knob, clamp to the ends of each range.
    const Case cases[] = {
        {1.0f, 1.0f, 0.0, 0.0, "0.0 dB", "0.0 dB"},
        {15.848933f, 0.25118864f, 24.0, -12.0, "24.0 dB", "-12.0 dB"},
        {1.2f, 1.2f, 1.6, 1.6, "1.6 dB", "1.6 dB"},
        {0.0f, 0.0f, 0.0, -12.0, "0.0 dB", "-12.0 dB"},
        {15.848933f, 15.848933f, 24.0, 12.0, "24.0 dB", "12.0 dB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.inputGain) + " / " + juce::String(c.outputGain));
        EditorFixture f(c.inputGain, c.outputGain);
        EXPECT_NEAR(f.slider(inputKnob).getValue(), c.inputDb, 1e-9);
        EXPECT_NEAR(f.slider(outputKnob).getValue(), c.outputDb, 1e-9);
        EXPECT_EQ(f.label(inputKnob).getText(), c.inputText);
        EXPECT_EQ(f.label(outputKnob).getText(), c.outputText);
        // The stored gains must be exactly what was given; writing back 1.6 dB would turn 1.2 into
        // about 1.2023.
        EXPECT_EQ(f.processor.inputGain.load(), c.inputGain);
        EXPECT_EQ(f.processor.outputGain.load(), c.outputGain);
    }
}

TEST(SorvaneEditor, MovingAKnobWritesItsLinearGainAndRewritesBothLabels)
{
    EditorFixture f;
    // 10^(12/20) = 3.981072, and the output gain must stay untouched.
    f.slider(inputKnob).setValue(12.0, juce::sendNotificationSync);
    EXPECT_NEAR(f.processor.inputGain.load(), 3.981072f, 1e-5f);
    EXPECT_EQ(f.processor.outputGain.load(), 1.0f);
    EXPECT_EQ(f.label(inputKnob).getText(), "12.0 dB");

    // Overwriting the label first proves that moving the output knob rewrites it, rather than it
    // merely keeping its old text.
    f.label(outputKnob).setText("stale", juce::dontSendNotification);
    f.slider(outputKnob).setValue(-12.0, juce::sendNotificationSync);
    EXPECT_NEAR(f.processor.outputGain.load(), 0.25118864f, 1e-6f);
    EXPECT_NEAR(f.processor.inputGain.load(), 3.981072f, 1e-5f);
    EXPECT_EQ(f.label(outputKnob).getText(), "-12.0 dB");
    EXPECT_EQ(f.label(inputKnob).getText(), "12.0 dB");
}

TEST(SorvaneEditor, TypedTextSetsKnobLabelAndProcessorGain)
{
    struct Case
    {
        int knob;
        const char* typed;
        double knobValue;
        const char* shown;
        float gain;
    };
    // Typed values clamp to the knob's range and round to its 0.1 step (3.04 gives 3.0).
    // Unreadable text, including nan, gives 0 dB rather than the low end, as -NaN dB on the output
    // knob shows. A leading sign, a leading space or a trailing unit in any case is accepted. For
    // 1 dB2, the digits on both sides of the unit are read together as 12.
    const Case cases[] = {
        {inputKnob, "30", 24.0, "24.0 dB", 15.848933f},
        {outputKnob, "-20", -12.0, "-12.0 dB", 0.25118864f},
        {inputKnob, "-5", 0.0, "0.0 dB", 1.0f},
        {inputKnob, "abc", 0.0, "0.0 dB", 1.0f},
        {outputKnob, "abc", 0.0, "0.0 dB", 1.0f},
        {inputKnob, "6 dB", 6.0, "6.0 dB", 1.9952623f},
        {inputKnob, "6dB", 6.0, "6.0 dB", 1.9952623f},
        {inputKnob, "+6", 6.0, "6.0 dB", 1.9952623f},
        {inputKnob, " 6", 6.0, "6.0 dB", 1.9952623f},
        {inputKnob, "6 DB", 6.0, "6.0 dB", 1.9952623f},
        {outputKnob, "6 dB", 6.0, "6.0 dB", 1.9952623f},
        {inputKnob, "1 dB2", 12.0, "12.0 dB", 3.981072f},
        {inputKnob, "3.04", 3.0, "3.0 dB", 1.4125376f},
        {inputKnob, "inf", 24.0, "24.0 dB", 15.848933f},
        {inputKnob, "1e9", 24.0, "24.0 dB", 15.848933f},
        {inputKnob, "-inf", 0.0, "0.0 dB", 1.0f},
        {outputKnob, "-inf", -12.0, "-12.0 dB", 0.25118864f},
        {inputKnob, "nan", 0.0, "0.0 dB", 1.0f},
        {outputKnob, "-NaN dB", 0.0, "0.0 dB", 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.knob == inputKnob ? "input: " : "output: ") + c.typed);
        EditorFixture f;
        // Start both knobs away from every expected result, so each case is a real change.
        f.slider(inputKnob).setValue(10.0, juce::sendNotificationSync);
        f.slider(outputKnob).setValue(5.0, juce::sendNotificationSync);
        // Read after the setup moves, so the check below catches any write to the other knob's
        // gain caused by typing.
        const float otherGain =
            (c.knob == inputKnob ? f.processor.outputGain : f.processor.inputGain).load();

        type(f.label(c.knob), c.typed);

        EXPECT_NEAR(f.slider(c.knob).getValue(), c.knobValue, 1e-9);
        EXPECT_EQ(f.label(c.knob).getText(), c.shown);
        const auto& gain = c.knob == inputKnob ? f.processor.inputGain : f.processor.outputGain;
        // The tolerance is relative, since the expected gains run from 0.25 to 15.8.
        EXPECT_NEAR(gain.load(), c.gain, c.gain * 1e-6f);
        EXPECT_EQ((c.knob == inputKnob ? f.processor.outputGain : f.processor.inputGain).load(),
                  otherGain);
    }
}

TEST(SorvaneEditor, TypingTheKnobsPresentValueChangesNothingButTheText)
{
    EditorFixture f;
    f.slider(inputKnob).setValue(3.0, juce::sendNotificationSync);
    f.processor.inputGain.store(7.0f); // any later write would overwrite this

    // The knob already holds 3, so the slider sees no value change. The gain is not rewritten, and
    // the label keeps the text as typed.
    type(f.label(inputKnob), "3");

    EXPECT_EQ(f.slider(inputKnob).getValue(), 3.0);
    EXPECT_EQ(f.processor.inputGain.load(), 7.0f);
    EXPECT_EQ(f.label(inputKnob).getText(), "3");

    // The next change of either knob reformats both labels.
    f.slider(outputKnob).setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(f.label(inputKnob).getText(), "3.0 dB");
}

TEST(SorvaneEditor, TextEditorTakesTheLabelsFontColourAndPlace)
{
    EditorFixture f;
    auto& label = f.label(outputKnob);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);

    // The editor shown for typing must match the label: centred Arial 14 bold in 0xff5e0000, with
    // no background, outline or border.
    EXPECT_EQ(editor->getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(editor->getFont().getTypefaceName(), "Arial");
    EXPECT_EQ(editor->getFont().getHeight(), 14.0f);
    EXPECT_TRUE(editor->getFont().isBold());
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), juce::Colour(0xff5e0000));
    EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId),
              juce::Colours::transparentBlack);
    EXPECT_EQ(editor->findColour(juce::TextEditor::outlineColourId),
              juce::Colours::transparentBlack);
    EXPECT_EQ(editor->getBorder(), juce::BorderSize<int>(0));
    // Passing true discards the edit, so this test changes no value.
    label.hideEditor(true);

    EXPECT_EQ(label.getFont().getTypefaceName(), "Arial");
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xff5e0000));
    EXPECT_TRUE(label.isEditableOnSingleClick());
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    // A single click opens the editor, and losing focus commits what was typed instead of
    // discarding it.
    EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
}

TEST(SorvaneEditor, ArialIsLiberationSansWhileAWindowIsOpen)
{
    // Clearing the typeface cache makes each lookup resolve Arial afresh. An empty result means
    // either no face was found or the face measures text as zero width.
    auto faceOf = [](int style)
    {
        juce::Typeface::clearTypefaceCache();
        auto face = juce::Font("Arial", 14.0f, style).getTypefacePtr();
        if (face == nullptr || face->getStringWidth("Sorvane") <= 0.0f)
            return juce::String();
        return face->getName() + " " + face->getStyle();
    };

    {
        EditorFixture first;
        {
            EditorFixture second;
            EXPECT_EQ(faceOf(juce::Font::plain), "Liberation Sans Regular");
        }
        // Closing one of two windows keeps the fonts of the other.
        EXPECT_EQ(faceOf(juce::Font::bold), "Liberation Sans Bold");
    }
    // Once both editors are gone, the default look-and-feel is the desktop's again.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(),
              &juce::Desktop::getInstance().getDefaultLookAndFeel());
}

namespace
{
// Records the areas the editor asks to have repainted.
struct RepaintRecorder final : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // Stands for the whole 500 x 500 editor, the size every timer test uses.
        areas.push_back({0, 0, 500, 500});
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        // Repaints of a component with a cached image are handed to invalidate, so each area the
        // editor repaints lands here in order.
        areas.push_back(area);
        return true;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

// Bounds of children 4 and 5 at 500 x 500; the meter repaints must match them exactly.
const juce::Rectangle<int> inputMeter(50, 380, 400, 20);
const juce::Rectangle<int> outputMeter(50, 435, 400, 20);
using Areas = std::vector<juce::Rectangle<int>>;
} // namespace

TEST(SorvaneEditorTimer, RepaintsAMeterOnlyWhenAChannelMovedMoreThanTheThreshold)
{
    EditorFixture f;
    // Made visible so that its repaint calls reach the cached image. The editor takes ownership of
    // the recorder, so it is not deleted here.
    f.editor->setVisible(true);
    auto* recorder = new RepaintRecorder();
    f.editor->setCachedComponentImage(recorder);

    auto tick = [&]
    {
        recorder->areas.clear();
        f.editor->timerCallback();
        return recorder->areas;
    };

    f.setLevels(0.5f, 0.5f, 0.5f, 0.5f);
    // The first tick repaints both meters, input first.
    EXPECT_EQ(tick(), (Areas{inputMeter, outputMeter})) << "first tick";

    f.setLevels(0.505f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(tick(), Areas{}) << "0.005 is not more than the threshold";
    f.setLevels(0.5f, 0.506f, 0.5f, 0.5f);
    // A move of 0.006 on the right input is more than 0.005, so only the input meter is repainted,
    // and its reference levels become 0.5 and 0.506.
    EXPECT_EQ(tick(), Areas{inputMeter});
    f.setLevels(0.5f, 0.506f, 0.5f, 0.494f);
    EXPECT_EQ(tick(), Areas{outputMeter});
    f.setLevels(0.5f, 0.506f, 0.506f, 0.494f);
    // The jump on the output's left repaints the output meter alone. The input right, still 0.506,
    // has not changed since its last repaint.
    EXPECT_EQ(tick(), Areas{outputMeter});

    // Small drifts add up against the level of the last repaint, not of the last tick.
    f.setLevels(0.504f, 0.506f, 0.506f, 0.494f);
    // Input left was last repainted at 0.5, so 0.504 is only 0.004 away and nothing is repainted.
    EXPECT_EQ(tick(), Areas{});
    f.setLevels(0.5055f, 0.506f, 0.506f, 0.494f);
    // 0.5055 is 0.0055 from 0.5 and repaints, though it is only 0.0015 from the previous tick's
    // 0.504.
    EXPECT_EQ(tick(), Areas{inputMeter});
}

TEST(SorvaneEditorTimer, RepaintsBothMetersOnTheFirstTickAndEveryThirtiethTick)
{
    EditorFixture f;
    f.editor->setVisible(true);
    auto* recorder = new RepaintRecorder();
    f.editor->setCachedComponentImage(recorder);
    f.setLevels(0.0f, 0.0f, 0.0f, 0.0f);

    for (int n = 1; n <= 95; ++n)
    {
        recorder->areas.clear();
        f.editor->timerCallback();
        // With constant levels only the forced repaints remain: ticks 1, 30, 60 and 90 of 95.
        const bool expected = n == 1 || n % 30 == 0;
        EXPECT_EQ(recorder->areas, expected ? (Areas{inputMeter, outputMeter}) : Areas{})
            << "tick " << n;
    }
}

namespace
{
enum class Shade
{
    background,
    green,
    yellow,
    red,
    other
};

// Sorts a pixel into colour bands. Dark pixels are tested first, so a green darker than 0x30 in
// every channel counts as background. Green must reach 0x40, and the bar's gradient starts at
// 0x44.
Shade shadeOf(juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    if (r < 0x30 && g < 0x30 && b < 0x30)
        return Shade::background;
    if (r < 0x10 && g >= 0x40 && b < 0x10)
        return Shade::green;
    if (r >= 0xa0 && g >= 0xa0 && b < 0x10)
        return Shade::yellow;
    if (r >= 0xa0 && g < 0x10 && b < 0x10)
        return Shade::red;
    return Shade::other;
}

// The shade an x column of a bar should have, from the ends of its green, yellow and red runs.
Shade expectedShade(int x, int greenEnd, int yellowEnd, int redEnd)
{
    // Ends are exclusive, and a run is empty when its end equals the one before, as at level 0.25,
    // where yellow and red both end at 249.
    if (x < greenEnd)
        return Shade::green;
    if (x < yellowEnd)
        return Shade::yellow;
    if (x < redEnd)
        return Shade::red;
    return Shade::background;
}
} // namespace

TEST(SorvaneEditorMeter, BarSegmentsFollowTheLevelInDb)
{
    // Top bar of the input meter: (50, 380, 400, 10). Ends are exclusive x positions.
    struct Case
    {
        float level;
        int greenEnd, yellowEnd, redEnd;
    };
    // The expected ends fit a 400-pixel bar spanning -24 dB to 0 dB. For example, 0.1 is -20 dB, 4
    // of 24 dB above the bottom, or about 67 pixels, ending at x 117. Green runs to -12 dB (x 250)
    // and yellow to -6 dB (x 350). Levels above 1 fill the bar, while 0.063 (about -24 dB), zero
    // and negative levels leave it empty.
    const Case cases[] = {
        {1.0f, 250, 350, 450}, {2.0f, 250, 350, 450}, {0.9f, 250, 350, 435},
        {0.7f, 250, 350, 398}, {0.5f, 250, 350, 350}, {0.25f, 249, 249, 249},
        {0.1f, 117, 117, 117}, {0.063f, 50, 50, 50},  {0.00001f, 50, 50, 50},
        {0.0f, 50, 50, 50},    {-1.0f, 50, 50, 50},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        EditorFixture f;
        f.setLevels(c.level, 0.0f, 0.0f, 0.0f);
        // The tick is needed, since paint draws the levels of the last tick.
        f.editor->timerCallback();
        const auto image = f.paint();

        // Rows 382..389 lie inside the window's frame; the channel letter covers x 52..62.
        for (int y : {382, 385, 389})
        {
            for (int x = 63; x < 448; ++x)
            {
                ASSERT_EQ(shadeOf(image.getPixelAt(x, y)),
                          expectedShade(x, c.greenEnd, c.yellowEnd, c.redEnd))
                    << "x " << x << " y " << y;
            }
        }
        // The other channel's bar stays empty but for the separator on its first row.
        for (int x = 63; x < 448; ++x)
            ASSERT_EQ(shadeOf(image.getPixelAt(x, 395)), Shade::background) << "x " << x;
        // A grey line on row 390 separates the left channel's bar from the right's.
        EXPECT_EQ(image.getPixelAt(200, 390), juce::Colour(0xff444444));
    }
}

TEST(SorvaneEditorMeter, EachSegmentRunsItsOwnGradientFromDarkToBright)
{
    EditorFixture f;
    f.setLevels(0.25f, 1.0f, 0.0f, 0.0f);
    f.editor->timerCallback();
    const auto image = f.paint();

    auto greenAt = [&](int x, int y) { return (float)image.getPixelAt(x, y).getGreen(); };
    auto along = [](float from, float to, float t) { return from + (to - from) * t; };

    // Level 0.25: one green run from x 50 to 249.
    EXPECT_NEAR(greenAt(149, 385), along(0x44, 0xaa, (149.5f - 50.0f) / 199.0f), 3.0f);
    // The same run near its end: a gradient spread over the whole bar instead of this run would
    // give a clearly lower green here.
    EXPECT_NEAR(greenAt(247, 385), along(0x44, 0xaa, (247.5f - 50.0f) / 199.0f), 3.0f);

    // Full level in the bottom bar (50, 390, 400, 10): green 50..250, yellow 250..350, red to 450.
    EXPECT_NEAR(greenAt(150, 395), along(0x44, 0xaa, 0.5f), 3.0f);
    // Yellow and red each start again from 0xaa red. So x 260 and x 360, each 10.5 pixels into its
    // own 100-pixel run, expect the same value.
    EXPECT_NEAR(image.getPixelAt(260, 395).getRed(), along(0xaa, 0xff, 10.5f / 100.0f), 3.0f);
    EXPECT_NEAR(image.getPixelAt(340, 395).getRed(), along(0xaa, 0xff, 90.5f / 100.0f), 3.0f);
    EXPECT_NEAR(image.getPixelAt(360, 395).getRed(), along(0xaa, 0xff, 10.5f / 100.0f), 3.0f);
    EXPECT_NEAR(image.getPixelAt(440, 395).getRed(), along(0xaa, 0xff, 90.5f / 100.0f), 3.0f);
}

TEST(SorvaneEditorMeter, PaintDrawsTheLevelsOfTheLastTickEvenWithoutARepaint)
{
    EditorFixture f;
    f.setLevels(0.0f, 0.0f, 0.1f, 0.0f);
    f.editor->timerCallback();
    f.setLevels(0.0f, 0.0f, 0.1045f, 0.0f); // below the threshold: no repaint asked
    f.editor->timerCallback();
    const auto image = f.paint();

    // Output meter, top bar (50, 435, 400, 10): -19.62 dB fills 73 pixels rather than 67.
    EXPECT_EQ(shadeOf(image.getPixelAt(122, 440)), Shade::green);
    // x 123 is the first pixel past 50 + 73. With the first tick's 67 pixels, background would
    // already start at x 117.
    EXPECT_EQ(shadeOf(image.getPixelAt(123, 440)), Shade::background);
}

TEST(SorvaneEditorPaint, ScaleTextsAndChannelLettersAreWhiteOverTheBackground)
{
    EditorFixture f;
    const auto image = f.paint();

    // The white ink found around a text's rectangle: its bounds and how many pixels it has.
    struct Ink
    {
        juce::Rectangle<int> bounds;
        int pixels = 0;
    };
    // Collects bright pixels within 4 columns and 2 rows around the area, so ink spilling out of
    // the area is found and fails the containment check.
    auto inkAround = [&](juce::Rectangle<int> area)
    {
        Ink ink;
        const auto search = area.expanded(4, 2);
        for (int y = search.getY(); y < search.getBottom(); ++y)
            for (int x = search.getX(); x < search.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                {
                    ink.bounds = ink.pixels++ == 0 ? juce::Rectangle<int>(x, y, 1, 1)
                                                   : ink.bounds.getUnion({x, y, 1, 1});
                }
        return ink;
    };

    enum Placement
    {
        centred,
        right,
        left
    };
    struct Text
    {
        juce::Rectangle<int> area;
        Placement placement;
    };
    // Scale texts under each meter are centred at x 250 and 350, the green-yellow and yellow-red
    // boundaries, and one is right-aligned to x 460. The four channel letters follow at the left
    // of each bar.
    const Text texts[] = {
        {{240, 405, 20, 12}, centred}, {{340, 405, 20, 12}, centred}, {{440, 390, 20, 12}, right},
        {{240, 460, 20, 12}, centred}, {{340, 460, 20, 12}, centred}, {{440, 445, 20, 12}, right},
        {{52, 381, 10, 8}, left},      {{52, 391, 10, 8}, left},      {{52, 436, 10, 8}, left},
        {{52, 446, 10, 8}, left},
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE(text.area.toString());
        const auto ink = inkAround(text.area);
        // A text must leave at least 4 bright pixels to count as drawn.
        ASSERT_GE(ink.pixels, 4);
        EXPECT_TRUE(text.area.contains(ink.bounds)) << ink.bounds.toString();

        if (text.placement == centred)
            EXPECT_NEAR(ink.bounds.toFloat().getCentreX(), text.area.toFloat().getCentreX(), 1.5f);
        else if (text.placement == right)
            EXPECT_GE(ink.bounds.getRight(), text.area.getRight() - 1);
        else
            EXPECT_LE(ink.bounds.getX(), text.area.getX() + 1);
    }

    // Everywhere else the plate is opaque and the meters are hidden under it.
    for (const auto& p : {juce::Point<int>(10, 250), {250, 80}, {250, 420}, {480, 390}})
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getAlpha(), 255) << p.toString();
}

// The meters are painted first and the picture over them: the plate's dark frame around each
// meter window hides the bars beneath it, while inside the window they show.
TEST(SorvaneEditorPaint, PicturePaintsOverTheMeters)
{
    // Two editors that differ only in level, each ticked once so that its paint draws those
    // levels.
    EditorFixture silent;
    silent.editor->timerCallback();
    EditorFixture loud;
    loud.setLevels(1.0f, 1.0f, 1.0f, 1.0f);
    loud.editor->timerCallback();
    const auto without = silent.paint();
    const auto with = loud.paint();

    auto largestChange = [&](int y)
    {
        int largest = 0;
        for (int x = 60; x < 440; ++x)
        {
            const auto a = without.getPixelAt(x, y);
            const auto b = with.getPixelAt(x, y);
            // Keeps the largest difference in any colour channel across the bars' width on this
            // row.
            largest = std::max({largest, std::abs(a.getRed() - b.getRed()),
                                std::abs(a.getGreen() - b.getGreen()),
                                std::abs(a.getBlue() - b.getBlue())});
        }
        return largest;
    };

    // Top rows of the input and output windows: the frame there is nearly opaque.
    for (const int frameRow : {380, 435})
        EXPECT_LE(largestChange(frameRow), 8) << "row " << frameRow;

    // Rows inside the windows must change strongly between silence and full level.
    for (const int barRow : {385, 395, 440, 450})
        EXPECT_GE(largestChange(barRow), 100) << "row " << barRow;
}
