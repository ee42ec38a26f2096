/*
 * Tests the four-band equaliser's editor: its gain label text, its fixed layout of four knobs and
 * four value labels, how those controls follow the processor's gain parameters, mouse resets, the
 * knob's press timer and the embedded artwork. OpenEditor builds a processor and its editor and
 * finds controls by child index, knobs at 0–3 and labels at 4–7, so every test depends on that
 * child order. Drawn knob angles are read back from editor snapshots by indicatorAngle, and
 * angleBetween compares them modulo a full turn. Parameter changes go through
 * setValueNotifyingHost in normalised form, the way a host sends them.
 */
#include "common/MessagePump.h"
#include "ondrel/PluginEditor.h"

#include <OndrelBinaryData.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <thread>

namespace
{
// Band i throughout the file means parameterIds[i], knob child i and label child 4 + i.
const std::array<juce::String, 4> parameterIds{"lowShelfGain", "bell500Gain", "bell3500Gain",
                                               "highShelfGain"};
// Centres of the knob bounds that LayoutHasFiveEqualGaps expects, in editor pixels: for example 64
// + 120 / 2 = 124 across and 140 + 120 / 2 = 200 down.
constexpr std::array<int, 4> knobCentresX{124, 308, 492, 676};
constexpr int knobCentreY = 200;

// The editor's children are its four knobs, left to right, then their four value texts.
struct OpenEditor
{
    OndrelAudioProcessor processor;
    // Declared after processor, so the editor is destroyed first, because members are destroyed in
    // reverse order of declaration.
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};

    juce::Slider& knob(int band)
    {
        // A reference dynamic_cast throws std::bad_cast if the child is not a Slider, so a changed
        // child order makes the test fail loudly.
        return dynamic_cast<juce::Slider&>(*editor->getChildComponent(band));
    }
    juce::Label& label(int band)
    {
        return dynamic_cast<juce::Label&>(*editor->getChildComponent(4 + band));
    }
    juce::RangedAudioParameter& parameter(int band)
    {
        return *processor.apvts.getParameter(parameterIds[(size_t)band]);
    }

    void setFromHost(int band, float decibels)
    {
        auto& p = parameter(band);
        // convertTo0to1 maps decibels into the 0..1 range that setValueNotifyingHost takes; with
        // the -9..9 dB range checked below, -4.5 dB becomes 0.25.
        p.setValueNotifyingHost(p.convertTo0to1(decibels));
    }

    // The snapshot covers the editor's local bounds, so knobCentresX and knobCentreY address its
    // pixels directly.
    juce::Image snapshot() { return editor->createComponentSnapshot(editor->getLocalBounds()); }
};

float brightness(juce::Colour c)
{
    return c.getPerceivedBrightness();
}

// Where a knob's indicator points: the angle, clockwise from 12 o'clock, of the darkest spot on a
// ring around the knob's centre. The knob picture is light apart from its dark indicator line.
float indicatorAngle(const juce::Image& image, int band)
{
    // Starts above the largest perceived brightness of 1.0, so the first sampled pixel always
    // becomes the first candidate.
    auto darkest = 2.0f;
    auto bestAngle = 0.0f;
    // One sample per degree, about 0.017 rad apart, which is well inside the 0.05 rad tolerance
    // the tests use.
    for (int step = 0; step < 360; ++step)
    {
        const auto angle = juce::degreesToRadians((float)step);
        const auto radius = 30.0f;
        // x grows with sin and y shrinks with cos, so step 0 samples straight up and angles grow
        // clockwise; step 90 samples the point 30 px to the right of the centre.
        const auto x = (float)knobCentresX[(size_t)band] + radius * std::sin(angle);
        const auto y = (float)knobCentreY - radius * std::cos(angle);
        const auto b = brightness(image.getPixelAt((int)x, (int)y));
        // The strict comparison keeps the first angle among equally dark pixels.
        if (b < darkest)
        {
            darkest = b;
            bestAngle = angle;
        }
    }
    return bestAngle;
}

// Angular distance, ignoring whole turns.
float angleBetween(float a, float b)
{
    // The difference is folded into [0, 2π) and then into [0, π]; for example a = 0.05 and b = 2π
    // - 0.05 give d ≈ 2π - 0.1 and a result of 0.1.
    const auto d = std::fmod(std::abs(a - b), juce::MathConstants<float>::twoPi);
    return std::min(d, juce::MathConstants<float>::twoPi - d);
}

struct LabelTextCase
{
    double value;
    const char* text;
};

// Readable test names in failure reports.
void PrintTo(const LabelTextCase& c, std::ostream* os)
{
    *os << c.value << " -> " << c.text;
}

class GainLabelText : public ::testing::TestWithParam<LabelTextCase>
{
};

TEST_P(GainLabelText, SignedOneDecimal)
{
    juce::Label label;
    // Starting from non-empty text means each case checks that updateGainLabel replaces the text,
    // including for zero.
    label.setText("stale", juce::dontSendNotification);
    PluginEditor::updateGainLabel(label, GetParam().value);
    EXPECT_EQ(label.getText(), juce::String(GetParam().text)) << GetParam().value;
}

// -0.04 expecting "-0.0 dB" shows that the sign follows the value and not the rounded digits.
INSTANTIATE_TEST_SUITE_P(
    Values, GainLabelText,
    ::testing::Values(LabelTextCase{0.0, "0.0 dB"}, LabelTextCase{-0.0, "0.0 dB"},
                      // Only zero itself reads unsigned.
                      LabelTextCase{0.04, "+0.0 dB"}, LabelTextCase{-0.04, "-0.0 dB"},
                      // 0.05 is a little above a half tenth as a double.
                      LabelTextCase{0.05, "+0.1 dB"}, LabelTextCase{4.5, "+4.5 dB"},
                      LabelTextCase{-4.5, "-4.5 dB"}, LabelTextCase{9.0, "+9.0 dB"},
                      LabelTextCase{-9.0, "-9.0 dB"},
                      // Within the smallest normal double of zero counts as zero; just beyond
                      // does not.
                      LabelTextCase{1e-310, "0.0 dB"}, LabelTextCase{-1e-310, "0.0 dB"},
                      LabelTextCase{1e-300, "+0.0 dB"}));

// Knobs 120 px wide at x 64, 248, 432 and 616 leave gaps of 64, 64, 64, 64 and 800 - 736 = 64.
// Each label sits 5 px below its knob, at 140 + 120 + 5 = 265.
TEST(OndrelEditor, LayoutHasFiveEqualGaps)
{
    OpenEditor open;
    ASSERT_EQ(open.editor->getWidth(), 800);
    ASSERT_EQ(open.editor->getHeight(), 400);
    // Exactly eight children, so the index arithmetic in OpenEditor reaches every control and
    // nothing else.
    ASSERT_EQ(open.editor->getNumChildComponents(), 8);
    EXPECT_FALSE(open.editor->isResizable());

    const std::array<juce::Rectangle<int>, 4> knobs{
        {{64, 140, 120, 120}, {248, 140, 120, 120}, {432, 140, 120, 120}, {616, 140, 120, 120}}};
    const std::array<juce::Rectangle<int>, 4> labels{
        {{64, 265, 120, 25}, {248, 265, 120, 25}, {432, 265, 120, 25}, {616, 265, 120, 25}}};
    for (int band = 0; band < 4; ++band)
    {
        EXPECT_EQ(open.knob(band).getBounds(), knobs[(size_t)band]) << band;
        EXPECT_EQ(open.label(band).getBounds(), labels[(size_t)band]) << band;
    }
}

TEST(OndrelEditor, KnobsAndTextsAreSetUpForTheirParameters)
{
    OpenEditor open;
    for (int band = 0; band < 4; ++band)
    {
        auto& knob = open.knob(band);
        EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The parameter's range and step, not the knob's provisional 0.1 step.
        EXPECT_DOUBLE_EQ(knob.getMinimum(), -9.0);
        EXPECT_DOUBLE_EQ(knob.getMaximum(), 9.0);
        // 0.01 has no exact binary form, so the interval is compared within a margin.
        EXPECT_NEAR(knob.getInterval(), 0.01, 1e-9);
        EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ(knob.getDoubleClickReturnValue(), 0.0);

        auto& label = open.label(band);
        EXPECT_EQ(label.getText(), "0.0 dB");
        EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xffd3d3d3));
        EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centred));
        EXPECT_FALSE(label.isEditable());
        // Answered from the embedded font whatever the machine has installed: not the
        // typeface the machine would give for the same name.
        const auto font = label.getFont();
        EXPECT_EQ(font.getTypefaceName(), "Liberation Sans");
        EXPECT_TRUE(font.isBold());
        EXPECT_FLOAT_EQ(font.getHeight(), 16.0f);
        EXPECT_NE(font.getTypefacePtr().get(),
                  juce::Font("Liberation Sans", 16.0f, juce::Font::bold).getTypefacePtr().get());
        // All labels must share one typeface object; for band 0 this compares the label with
        // itself.
        EXPECT_EQ(font.getTypefacePtr().get(), open.label(0).getFont().getTypefacePtr().get());
    }
}

// The default 0 dB is the middle of the range; 0.05 rad is about 2.9 degrees.
TEST(OndrelEditor, AtDefaultsEveryIndicatorPointsUp)
{
    OpenEditor open;
    const auto image = open.snapshot();
    for (int band = 0; band < 4; ++band)
        EXPECT_LT(angleBetween(indicatorAngle(image, band), 0.0f), 0.05f) << band;
}

// A host change moves its knob and its text; the other bands stay as they were.
TEST(OndrelEditor, HostParameterChangeMovesKnobAndText)
{
    OpenEditor open;
    // The checks come straight after the call with no message pumping, so knob and text must
    // update on this thread at once.
    open.setFromHost(2, -4.5f);

    EXPECT_NEAR(open.knob(2).getValue(), -4.5, 1e-6);
    EXPECT_EQ(open.label(2).getText(), "-4.5 dB");

    // The arc spans 1.6π for 18 dB, so -4.5 dB, which is 4.5 dB above the minimum, lands at 1.2π +
    // 0.25 × 1.6π = 1.6π.
    const auto image = open.snapshot();
    // -4.5 dB is a quarter of the way round from 1.2 pi to 2.8 pi.
    EXPECT_LT(angleBetween(indicatorAngle(image, 2), 1.6f * juce::MathConstants<float>::pi), 0.05f);

    for (int band : {0, 1, 3})
    {
        EXPECT_DOUBLE_EQ(open.knob(band).getValue(), 0.0) << band;
        EXPECT_EQ(open.label(band).getText(), "0.0 dB") << band;
        EXPECT_LT(angleBetween(indicatorAngle(image, band), 0.0f), 0.05f) << band;
    }
}

// Automation usually arrives on the host's audio thread; the knob and text follow on the message
// thread.
TEST(OndrelEditor, AutomationFromAnotherThreadReachesKnobAndText)
{
    OpenEditor open;
    // The thread is joined before pumping, so the parameter already holds its value and only the
    // delivery to the controls is left to the message loop.
    std::thread([&open] { open.setFromHost(3, 6.8f); }).join();

    // pumpUntil runs messages until the label reads "+6.8 dB"; its result is checked, and the
    // label text is printed if it fails.
    EXPECT_TRUE(quorbell::test::pumpUntil([&] { return open.label(3).getText() == "+6.8 dB"; }))
        << open.label(3).getText();
    // 6.8f widened to double differs from 6.8 by about 2e-7, which the margin covers.
    EXPECT_NEAR(open.knob(3).getValue(), 6.8, 1e-5);
}

// Every parameter is set before the editor exists, so the editor must read the current values when
// it is built, not only on later change notifications.
TEST(OndrelEditor, OpeningShowsTheCurrentValues)
{
    OndrelAudioProcessor processor;
    const std::array<float, 4> values{3.0f, -2.5f, 9.0f, -9.0f};
    const std::array<const char*, 4> texts{"+3.0 dB", "-2.5 dB", "+9.0 dB", "-9.0 dB"};
    for (int band = 0; band < 4; ++band)
    {
        auto& p = *processor.apvts.getParameter(parameterIds[(size_t)band]);
        p.setValueNotifyingHost(p.convertTo0to1(values[(size_t)band]));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    for (int band = 0; band < 4; ++band)
    {
        auto& knob = dynamic_cast<juce::Slider&>(*editor->getChildComponent(band));
        auto& label = dynamic_cast<juce::Label&>(*editor->getChildComponent(4 + band));
        EXPECT_NEAR(knob.getValue(), values[(size_t)band], 1e-6) << band;
        EXPECT_EQ(label.getText(), juce::String(texts[(size_t)band])) << band;
    }
}

// A double-click, or a click with Alt held, puts the band back to 0 dB, parameter and text.
TEST(OndrelEditor, DoubleClickAndAltClickResetToZero)
{
    OpenEditor open;
    auto& knob = open.knob(1);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    // Builds a synthetic event at the knob's centre, used as both the current and the mouse-down
    // position, with full pressure and the given modifiers and click count; the knob's handlers
    // are then called directly.
    const auto event = [&](juce::ModifierKeys mods, int clicks)
    {
        return juce::MouseEvent(mouse, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(),
                                clicks, false);
    };

    open.setFromHost(1, 6.3f);
    ASSERT_EQ(open.label(1).getText(), "+6.3 dB");
    knob.mouseDoubleClick(event(juce::ModifierKeys::leftButtonModifier, 2));
    // Reads the parameter itself back in dB, so the reset must reach the processor and not just
    // the knob.
    EXPECT_FLOAT_EQ(open.parameter(1).convertFrom0to1(open.parameter(1).getValue()), 0.0f);
    EXPECT_EQ(open.label(1).getText(), "0.0 dB");

    open.setFromHost(1, -7.2f);
    ASSERT_EQ(open.label(1).getText(), "-7.2 dB");
    const auto altClick = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier;
    // Alt-click is sent as a full press and release.
    knob.mouseDown(event(altClick, 1));
    knob.mouseUp(event(altClick, 1));
    EXPECT_FLOAT_EQ(open.parameter(1).convertFrom0to1(open.parameter(1).getValue()), 0.0f);
    EXPECT_EQ(open.label(1).getText(), "0.0 dB");
}

// The knob's 50 ms re-hiding timer runs from press to release, whatever the button, and leaving
// the knob in between does not stop it.
TEST(OndrelEditor, KnobTimerRunsOnlyWhileAButtonIsHeld)
{
    OpenEditor open;
    // The reference cast throws std::bad_cast unless knob 2 is a DBSlider, whose timer state is
    // checked below.
    auto& knob = dynamic_cast<DBSlider&>(open.knob(2));
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    for (const auto button :
         {juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
          juce::ModifierKeys::middleButtonModifier})
    {
        const juce::MouseEvent event(mouse, centre, button, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob,
                                     &knob, juce::Time::getCurrentTime(), centre,
                                     juce::Time::getCurrentTime(), 1, false);
        // Must be off before every press, which also confirms that the previous button's mouseUp
        // stopped the timer.
        EXPECT_FALSE(knob.isTimerRunning()) << button;

        knob.mouseDown(event);
        EXPECT_TRUE(knob.isTimerRunning()) << button;
        EXPECT_EQ(knob.getTimerInterval(), 50) << button;

        knob.mouseDrag(event);
        // A drag and then leaving the knob, both before release, must leave the timer running.
        knob.mouseExit(event);
        EXPECT_TRUE(knob.isTimerRunning()) << button;

        knob.mouseUp(event);
        EXPECT_FALSE(knob.isTimerRunning()) << button;
    }
}

// The background maps one to one onto the window.
TEST(OndrelEditor, PaintDrawsTheBackgroundPixelForPixel)
{
    OpenEditor open;
    const auto background = juce::ImageFileFormat::loadFrom(OndrelBinaryData::UI_png,
                                                            (size_t)OndrelBinaryData::UI_pngSize);
    // Cleared to transparent, so any pixel paint() leaves untouched would differ from the opaque
    // background.
    juce::Image canvas(juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g(canvas);
        // Only the editor's own paint() is called, so the children are not drawn over the
        // background.
        open.editor->paint(g);
    }

    // Every 7th pixel in each direction, 115 × 58 samples; ASSERT_EQ stops at the first mismatch.
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 800; x += 7)
            ASSERT_EQ(canvas.getPixelAt(x, y), background.getPixelAt(x, y)) << x << "," << y;
}

// The pictures the editor is laid out around.
TEST(OndrelArt, BackgroundIsOpaqueAndSized)
{
    const auto image = juce::ImageFileFormat::loadFrom(OndrelBinaryData::UI_png,
                                                       (size_t)OndrelBinaryData::UI_pngSize);
    ASSERT_EQ(image.getWidth(), 800);
    ASSERT_EQ(image.getHeight(), 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 255) << x << "," << y;
}

TEST(OndrelArt, KnobIsACentredDiscWithItsIndicatorUp)
{
    const std::array<std::pair<const char*, int>, 4> files{
        {{OndrelBinaryData::Knob1_png, OndrelBinaryData::Knob1_pngSize},
         {OndrelBinaryData::Knob2_png, OndrelBinaryData::Knob2_pngSize},
         {OndrelBinaryData::Knob3_png, OndrelBinaryData::Knob3_pngSize},
         {OndrelBinaryData::Knob4_png, OndrelBinaryData::Knob4_pngSize}}};
    for (const auto& [data, size] : files)
    {
        // All four resources must be byte-identical to Knob1, so the checks on Knob1's image cover
        // every knob.
        ASSERT_EQ(size, OndrelBinaryData::Knob1_pngSize);
        EXPECT_EQ(std::memcmp(data, OndrelBinaryData::Knob1_png, (size_t)size), 0);
    }

    const auto image = juce::ImageFileFormat::loadFrom(OndrelBinaryData::Knob1_png,
                                                       (size_t)OndrelBinaryData::Knob1_pngSize);
    ASSERT_EQ(image.getWidth(), 300);
    ASSERT_EQ(image.getHeight(), 300);

    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            // Measures from each pixel's centre, hence the + 0.5, to the image centre at (150,
            // 150).
            const auto distance = std::hypot(x + 0.5 - 150.0, y + 0.5 - 150.0);
            const auto alpha = image.getPixelAt(x, y).getAlpha();
            // Pixels between radius 59.25 and 60.75 are left unchecked for edge smoothing; outside
            // must be fully transparent, inside fully opaque.
            if (distance > 60.75)
                ASSERT_EQ(alpha, 0) << x << "," << y;
            else if (distance < 59.25)
                ASSERT_EQ(alpha, 255) << x << "," << y;
        }

    // Dark straight up from the centre, lighter in every other direction.
    const auto up = brightness(image.getPixelAt(150, 120));
    // Points 30 px below, left and right of the centre, and (21, 21) diagonally, about 29.7 px,
    // must each be more than 0.3 brighter than the point above the centre.
    for (const auto& point : {juce::Point<int>(150, 180), {120, 150}, {180, 150}, {171, 129}})
        EXPECT_LT(up + 0.3f, brightness(image.getPixelAt(point.x, point.y))) << point.toString();
}
} // namespace
