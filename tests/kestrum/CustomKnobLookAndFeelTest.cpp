/*
 * Checks CustomKnobLookAndFeel by drawing into images and comparing pixels. Knobs are drawn
 * through drawRotarySlider on a square image and labels through drawLabel, each into a fresh,
 * fully transparent ARGB image, so any alpha above zero was put there by the look-and-feel.
 * Expected images are drawn independently, with the font loaded straight from its file. Other
 * tests check the hidden-cursor registry (setCursorHidden, cursorHiddenComponents), typeface
 * lookup, and slider layout against a plain LookAndFeel_V4. Pointer angles are read back with
 * pointerDegrees and compared with angularDistance.
 */
#include "KestrumEditorProbe.h"

#include <gtest/gtest.h>

namespace
{
using kestrum::test::angularDistance;
using kestrum::test::pointerDegrees;

// The slider's name is set because the look-and-feel chooses what to draw by name, as the
// other-names test shows; position is the proportional position passed straight to
// drawRotarySlider.
juce::Image renderKnob(CustomKnobLookAndFeel& lookAndFeel, const juce::String& name, float position,
                       int size)
{
    juce::Slider slider;
    slider.setName(name);
    slider.setSize(size, size);
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    lookAndFeel.drawRotarySlider(g, 0, 0, size, size, position, 0.0f, 1.0f, slider);
    return image;
}

juce::Image renderLabel(CustomKnobLookAndFeel& lookAndFeel, const juce::String& text,
                        bool enabled = true)
{
    juce::Label label;
    // A fixed 90×30 label with black text, the same size and colour the expected image in the
    // bold-font test is drawn with.
    label.setSize(90, 30);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setText(text, juce::dontSendNotification);
    label.setEnabled(enabled);
    juce::Image image(juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g(image);
    lookAndFeel.drawLabel(g, label);
    return image;
}

// Only a's area is walked, so b must be at least as large; every image compared here is made at
// one size.
bool sameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The highest alpha anywhere in the image; 0 means nothing at all was drawn.
int maxAlpha(const juce::Image& image)
{
    int result = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax(result, (int)image.getPixelAt(x, y).getAlpha());
    return result;
}

// The face is loaded from the file on disk rather than through the look-and-feel, so the expected
// label does not depend on the code under test.
juce::Typeface::Ptr liberationSansBoldFromItsFile()
{
    juce::MemoryBlock data;
    juce::File(QUORBELL_FONT_DIR).getChildFile("LiberationSans-Bold.ttf").loadFileAsData(data);
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}
} // namespace

TEST(CustomKnobLookAndFeel, NoCursorForComponentsThatAreBeingDragged)
{
    CustomKnobLookAndFeel lookAndFeel;
    juce::Component parent, child;
    parent.addChildComponent(child);
    parent.setMouseCursor(juce::MouseCursor::CrosshairCursor);
    child.setMouseCursor(juce::MouseCursor::PointingHandCursor);

    // The child has its own cursor, so before hiding it reports that cursor.
    EXPECT_TRUE(lookAndFeel.getMouseCursorFor(child) == juce::MouseCursor::PointingHandCursor);

    // Hiding affects only the registered component: the child turns to NoCursor, while its parent
    // keeps the crosshair.
    setCursorHidden(&child, true);
    EXPECT_TRUE(lookAndFeel.getMouseCursorFor(child) == juce::MouseCursor::NoCursor);
    EXPECT_TRUE(lookAndFeel.getMouseCursorFor(parent) == juce::MouseCursor::CrosshairCursor);

    setCursorHidden(&child, false);
    EXPECT_TRUE(lookAndFeel.getMouseCursorFor(child) == juce::MouseCursor::PointingHandCursor);
    // Once unhidden, ParentCursor resolves through the parent again, and the registry must be
    // empty with nothing hidden.
    child.setMouseCursor(juce::MouseCursor::ParentCursor);
    EXPECT_TRUE(lookAndFeel.getMouseCursorFor(child) == juce::MouseCursor::CrosshairCursor);
    EXPECT_TRUE(cursorHiddenComponents.empty());
}

TEST(CustomKnobLookAndFeel, LabelsNeverShowMinusZero)
{
    CustomKnobLookAndFeel lookAndFeel;
    const struct
    {
        const char* text;
        const char* shownAs;
        bool replaced;
    } cases[] = {{"-0.0 dB", "0.0 dB", true},
                 {"-0.05 dB", "0.05 dB", true},
                 {"-1.0 dB", "1.0 dB", false},
                 {"-10.0 dB", "10.0 dB", false}};

    // replaced is true where the minus must vanish, which here is -0.0 and -0.05 dB but not -1.0
    // or -10.0 dB; the check is that the two renders match pixel for pixel.
    for (const auto& c : cases)
        EXPECT_EQ(sameImage(renderLabel(lookAndFeel, c.text), renderLabel(lookAndFeel, c.shownAs)),
                  c.replaced)
            << c.text;
}

TEST(CustomKnobLookAndFeel, LabelsAreBoldTwoUnitsTallerInLiberationSans)
{
    CustomKnobLookAndFeel lookAndFeel;
    juce::Label label;
    // Expected font: the embedded bold face at the label's default height plus 2.
    const auto font =
        juce::Font(liberationSansBoldFromItsFile()).withHeight(label.getFont().getHeight() + 2.0f);

    juce::Image expected(juce::Image::ARGB, 90, 30, true);
    {
        juce::Graphics g(expected);
        g.setColour(juce::Colours::black);
        g.setFont(font);
        // The expected image repeats a label's text layout: inset by the border, the label's
        // justification, a line limit of the area height over the font height (at least 1), and
        // the label's minimum horizontal scale.
        const auto area = label.getBorderSize().subtractedFrom(juce::Rectangle<int>(90, 30));
        g.drawFittedText("12.00 dB", area, label.getJustificationType(),
                         juce::jmax(1, (int)((float)area.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());
    }
    EXPECT_TRUE(sameImage(renderLabel(lookAndFeel, "12.00 dB"), expected));

    // Disabled labels draw at half their colours' alpha.
    EXPECT_EQ(maxAlpha(renderLabel(lookAndFeel, "12.00 dB")), 255);
    // Half of 255 is 127.5, so 128 within 2 allows for the renderer's rounding.
    EXPECT_NEAR(maxAlpha(renderLabel(lookAndFeel, "12.00 dB", false)), 128, 2);
}

TEST(CustomKnobLookAndFeel, DefaultSansSerifIsAnsweredFromTheEmbeddedFaces)
{
    CustomKnobLookAndFeel lookAndFeel;
    // A plain Font asks for the default sans serif; regular and bold must both come back as the
    // embedded Liberation Sans faces.
    const auto regular = lookAndFeel.getTypefaceForFont(juce::Font(15.0f));
    const auto bold = lookAndFeel.getTypefaceForFont(juce::Font(15.0f, juce::Font::bold));
    EXPECT_EQ(regular->getName(), "Liberation Sans");
    EXPECT_EQ(regular->getStyle(), "Regular");
    EXPECT_EQ(bold->getName(), "Liberation Sans");
    EXPECT_EQ(bold->getStyle(), "Bold");

    // The height is kept, and the typeface must be the same object lookup returned for bold,
    // compared by pointer.
    const auto resolved = lookAndFeel.withEmbeddedTypeface(juce::Font(17.0f, juce::Font::bold));
    EXPECT_EQ(resolved.getTypefacePtr(), bold);
    EXPECT_EQ(resolved.getHeight(), 17.0f);
}

TEST(CustomKnobLookAndFeel, TextBoxSitsOnePixelHigherAtTheSameSize)
{
    CustomKnobLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 plain;
    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxAbove);
    slider.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 60, 30);
    slider.setSize(170, 200);

    // One slider measured by both look-and-feels: only the text box may differ, by one pixel
    // upwards, and the knob area must not move.
    const auto ours = lookAndFeel.getSliderLayout(slider);
    const auto theirs = plain.getSliderLayout(slider);
    EXPECT_EQ(ours.textBoxBounds, theirs.textBoxBounds.translated(0, -1));
    EXPECT_EQ(ours.sliderBounds, theirs.sliderBounds);
}

TEST(CustomKnobLookAndFeel, KnobPointerTravelsFromItsStartTo288DegreesFurther)
{
    // Input knob from about 8 o'clock, output knob from about 7 o'clock.
    CustomKnobLookAndFeel lookAndFeel;
    const struct
    {
        const char* name;
        float position;
        float degrees;
    } cases[] = {{"inputGain", 0.0f, 240.7f},  {"inputGain", 1.0f, 168.7f},
                 {"inputGain", 0.5f, 24.7f},   {"outputGain", 0.0f, 209.5f},
                 {"outputGain", 1.0f, 137.5f}, {"outputGain", 0.5f, 353.5f}};

    for (const auto& c : cases)
    {
        const auto image = renderKnob(lookAndFeel, c.name, c.position, 170);
        EXPECT_LT(angularDistance(pointerDegrees(image, {85.0f, 85.0f}), c.degrees), 1.5f)
            << c.name << " at " << c.position;
    }
}

TEST(CustomKnobLookAndFeel, KnobIsCentredOnTheWholePixelCentreOfItsArea)
{
    CustomKnobLookAndFeel lookAndFeel;
    // An odd size puts the exact centre at 85.5; the expected centroid of 85.0 is the whole
    // coordinate 171 / 2 in integer division.
    const auto image = renderKnob(lookAndFeel, "outputGain", 0.3f, 171);

    double sum = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = (double)image.getPixelAt(x, y).getAlpha();
            sum += alpha;
            // Each pixel's alpha is weighted at the pixel's centre, x + 0.5, so an image filled
            // evenly would give exactly half the size.
            sumX += alpha * (x + 0.5);
            sumY += alpha * (y + 0.5);
        }
    ASSERT_GT(sum, 0.0);
    EXPECT_NEAR(sumX / sum, 85.0, 0.15);
    EXPECT_NEAR(sumY / sum, 85.0, 0.15);
}

TEST(CustomKnobLookAndFeel, SlidersWithOtherNamesDrawNoKnob)
{
    CustomKnobLookAndFeel lookAndFeel;
    // Near misses of the real names (empty, different case, a shorter word, a trailing space) must
    // draw nothing, so names are matched exactly.
    for (const auto* name : {"", "InputGain", "gain", "outputGain "})
        EXPECT_EQ(maxAlpha(renderKnob(lookAndFeel, name, 0.5f, 170)), 0) << '"' << name << '"';
}
