#include "sorvane/ImageKnobLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// An opaque square picture, blue with a red block at the middle of its top edge, so both where
// it lands and which way it points can be read back.
juce::Image markedKnob(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::blue);
    g.setColour(juce::Colours::red);
    g.fillRect(size / 2 - 6, 0, 12, 12);
    return image;
}

// draw() paints a marker from this x on, after the knob.
constexpr int markerX = 150;

struct Drawn
{
    juce::Image canvas;

    juce::Rectangle<int> inkBounds() const
    {
        juce::Rectangle<int> bounds;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < markerX; ++x)
                if (canvas.getPixelAt(x, y).getAlpha() > 128)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : bounds.getUnion({x, y, 1, 1});
        return bounds;
    }

    juce::Point<float> redCentre() const
    {
        juce::Point<float> sum;
        int count = 0;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < canvas.getWidth(); ++x)
                if (const auto c = canvas.getPixelAt(x, y); c.getRed() > 200 && c.getBlue() < 50)
                {
                    sum += {(float)x + 0.5f, (float)y + 0.5f};
                    ++count;
                }
        return count == 0 ? juce::Point<float>(-1.0f, -1.0f) : sum / (float)count;
    }
};

Drawn draw(ImageKnobLookAndFeel& lookAndFeel, juce::Rectangle<int> bounds, float position,
           float startAngle = 0.0f, float endAngle = 2.0f * pi)
{
    juce::Slider slider;
    Drawn drawn{juce::Image(juce::Image::ARGB, 160, 160, true)};
    juce::Graphics g(drawn.canvas);
    lookAndFeel.drawRotarySlider(g, bounds.getX(), bounds.getY(), bounds.getWidth(),
                                 bounds.getHeight(), position, startAngle, endAngle, slider);
    // Whatever the call did to the context must not reach later drawing.
    g.setColour(juce::Colours::white);
    g.fillRect(markerX, 0, 10, 10);
    EXPECT_EQ(drawn.canvas.getPixelAt(markerX + 5, 5), juce::Colour(0xffffffff));
    EXPECT_EQ(drawn.canvas.getPixelAt(markerX - 1, 5).getAlpha(), 0);
    return drawn;
}
} // namespace

TEST(ImageKnobLookAndFeel, DrawsTheImageUnscaledInA120PixelSquare)
{
    ImageKnobLookAndFeel lookAndFeel;
    const auto knob = markedKnob(120);
    lookAndFeel.setKnobImage(knob);

    const auto drawn = draw(lookAndFeel, {0, 0, 120, 120}, 0.0f);
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 120; x += 7)
            ASSERT_EQ(drawn.canvas.getPixelAt(x, y), knob.getPixelAt(x, y)) << x << ", " << y;
    EXPECT_EQ(drawn.inkBounds(), juce::Rectangle<int>(0, 0, 120, 120));

    // A full turn gives the same picture.
    const auto turned = draw(lookAndFeel, {0, 0, 120, 120}, 1.0f);
    EXPECT_EQ(turned.inkBounds(), juce::Rectangle<int>(0, 0, 120, 120));
    EXPECT_NEAR(turned.redCentre().x, 60.0f, 0.5f);
    EXPECT_NEAR(turned.redCentre().y, 6.0f, 0.5f);
}

TEST(ImageKnobLookAndFeel, FitsTheImageToTheSquareOfTheShorterSideAboutAnIntegerCentre)
{
    ImageKnobLookAndFeel lookAndFeel;
    lookAndFeel.setKnobImage(markedKnob(120));

    struct Case
    {
        juce::Rectangle<int> bounds;
        float position;
        juce::Rectangle<int> ink;
    };
    const Case cases[] = {
        // 121 x 100: size 100, centre (60, 50), square (10, 0, 100, 100).
        {{0, 0, 121, 100}, 0.0f, {10, 0, 100, 100}},
        {{20, 30, 121, 100}, 0.0f, {30, 30, 100, 100}},
        // 121 x 121: centre (65, 65) for bounds at (5, 5), square (5, 5, 121, 121). Half a turn
        // about the truncated centre moves the square half a pixel up and left twice over.
        {{5, 5, 121, 121}, 0.0f, {5, 5, 121, 121}},
        {{5, 5, 121, 121}, 0.5f, {4, 4, 121, 121}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bounds.toString() + " at " + juce::String(c.position));
        EXPECT_EQ(draw(lookAndFeel, c.bounds, c.position).inkBounds(), c.ink);
    }
}

TEST(ImageKnobLookAndFeel, TurnsClockwiseFromTheStartAngleWithoutReorderingTheAngles)
{
    ImageKnobLookAndFeel lookAndFeel;
    lookAndFeel.setKnobImage(markedKnob(120));
    const juce::Rectangle<int> bounds(0, 0, 120, 120);

    struct Case
    {
        float position, start, end;
        juce::Point<float> red;
    };
    const Case cases[] = {
        {0.25f, 0.0f, 2.0f * pi, {114.0f, 60.0f}}, // a quarter turn clockwise: right
        {0.5f, 0.0f, 2.0f * pi, {60.0f, 114.0f}},
        {0.0f, 0.5f * pi, 0.0f, {114.0f, 60.0f}}, // start above end: starts at the right
        {1.0f, 0.5f * pi, 0.0f, {60.0f, 6.0f}},   // ... and turns back to the top
        {0.5f, 0.5f * pi, 0.0f, {98.2f, 21.8f}},  // half-way: upper right
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.position) + " of " + juce::String(c.start) + ".." +
                     juce::String(c.end));
        const auto red = draw(lookAndFeel, bounds, c.position, c.start, c.end).redCentre();
        EXPECT_NEAR(red.x, c.red.x, 1.0f);
        EXPECT_NEAR(red.y, c.red.y, 1.0f);
    }
}

TEST(ImageKnobLookAndFeel, DrawsNothingWithoutAnImage)
{
    ImageKnobLookAndFeel lookAndFeel;
    EXPECT_TRUE(draw(lookAndFeel, {0, 0, 120, 120}, 0.3f).inkBounds().isEmpty());

    lookAndFeel.setKnobImage(markedKnob(120));
    lookAndFeel.setKnobImage({});
    EXPECT_TRUE(draw(lookAndFeel, {0, 0, 120, 120}, 0.3f).inkBounds().isEmpty());

    // A slider drawn with it still takes values.
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setBounds(0, 0, 120, 120);
    slider.setValue(0.7);
    EXPECT_EQ(slider.getValue(), 0.7);
    juce::Image image(juce::Image::ARGB, 120, 120, true);
    juce::Graphics g(image);
    slider.paintEntireComponent(g, false);
    slider.setLookAndFeel(nullptr);
}

// The knob look-and-feel only draws knobs: fonts stay the framework's, whichever face is asked for.
TEST(ImageKnobLookAndFeel, LeavesFontsToTheFramework)
{
    ImageKnobLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 framework;

    for (const auto& font : {juce::Font("Arial", 10.0f, juce::Font::plain),
                             juce::Font("Arial", 14.0f, juce::Font::bold),
                             juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, 0)})
    {
        const auto ours = lookAndFeel.getTypefaceForFont(font);
        const auto theirs = framework.getTypefaceForFont(font);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(ours->getName() + " " + ours->getStyle(),
                  theirs->getName() + " " + theirs->getStyle())
            << font.getTypefaceName() << (font.isBold() ? " bold" : "");
    }
}
