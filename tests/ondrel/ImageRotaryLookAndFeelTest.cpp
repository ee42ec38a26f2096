#include "ondrel/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using LookAndFeel = PluginEditor::ImageRotaryLookAndFeel;

constexpr float pi = juce::MathConstants<float>::pi;
// A rotary slider's own defaults.
constexpr float defaultStart = 1.2f * pi;
constexpr float defaultEnd = 2.8f * pi;

// Knobs are drawn onto a larger canvas so that the whole picture can be seen wherever it lands.
constexpr int canvasSize = 400;

// An opaque 300 x 300 picture with a differently coloured quarter in each corner.
juce::Image quarteredImage()
{
    juce::Image image(juce::Image::ARGB, 300, 300, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::red);
    g.fillRect(0, 0, 150, 150);
    g.setColour(juce::Colours::lime);
    g.fillRect(150, 0, 150, 150);
    g.setColour(juce::Colours::blue);
    g.fillRect(0, 150, 150, 150);
    g.setColour(juce::Colours::white);
    g.fillRect(150, 150, 150, 150);
    return image;
}

// A transparent 300 x 300 picture whose only opaque pixels are a small dot 50 px straight above
// its centre, standing in for a knob's indicator.
juce::Image indicatorImage()
{
    juce::Image image(juce::Image::ARGB, 300, 300, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre({150.0f, 100.0f}));
    return image;
}

juce::Image draw(const juce::Image& knob, juce::Rectangle<int> bounds, float proportion,
                 float startAngle, float endAngle)
{
    juce::Image canvas(juce::Image::ARGB, canvasSize, canvasSize, true);
    juce::Graphics g(canvas);
    juce::Slider slider;
    LookAndFeel lookAndFeel(knob);
    lookAndFeel.drawRotarySlider(g, bounds.getX(), bounds.getY(), bounds.getWidth(),
                                 bounds.getHeight(), proportion, startAngle, endAngle, slider);
    return canvas;
}

float alphaAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getFloatAlpha();
}

// Alpha-weighted centre of everything drawn.
juce::Point<float> centreOfInk(const juce::Image& image)
{
    double sum = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = alphaAt(image, x, y);
            sum += a;
            sumX += a * (x + 0.5);
            sumY += a * (y + 0.5);
        }
    return {(float)(sumX / sum), (float)(sumY / sum)};
}

bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

struct PlacementCase
{
    const char* name;
    juce::Rectangle<int> bounds;
    // Where the picture's edges must land: unscaled, centred on the bounds.
    float left, top;
};

// Readable test names in failure reports.
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRotaryPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

// The picture keeps its natural size whatever the bounds, centred on them without rounding.
TEST_P(ImageRotaryPlacement, PictureIsUnscaledAndCentredOnTheBounds)
{
    const auto& c = GetParam();
    const auto canvas = draw(quarteredImage(), c.bounds, 0.5f, defaultStart, defaultEnd);

    const auto right = c.left + 300.0f;
    const auto bottom = c.top + 300.0f;
    const auto midY = (int)(c.top + 150.0f);
    const auto midX = (int)(c.left + 150.0f);

    // Coverage of each edge column or row is its overlap with the picture.
    const auto coverage = [](float edge, int pixel, bool leading)
    {
        return leading ? juce::jlimit(0.0f, 1.0f, (float)pixel + 1.0f - edge)
                       : juce::jlimit(0.0f, 1.0f, edge - (float)pixel);
    };

    for (int x :
         {(int)std::floor(c.left) - 1, (int)std::floor(c.left), (int)std::floor(c.left) + 1})
        EXPECT_NEAR(alphaAt(canvas, x, midY), coverage(c.left, x, true), 0.1f) << "column " << x;
    for (int x : {(int)std::floor(right) - 1, (int)std::floor(right)})
        EXPECT_NEAR(alphaAt(canvas, x, midY), coverage(right, x, false), 0.1f) << "column " << x;
    for (int y : {(int)std::floor(c.top) - 1, (int)std::floor(c.top), (int)std::floor(c.top) + 1})
        EXPECT_NEAR(alphaAt(canvas, midX, y), coverage(c.top, y, true), 0.1f) << "row " << y;
    for (int y : {(int)std::floor(bottom) - 1, (int)std::floor(bottom)})
        EXPECT_NEAR(alphaAt(canvas, midX, y), coverage(bottom, y, false), 0.1f) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ImageRotaryPlacement,
    ::testing::Values(
        // 120 x 120 knob: the picture's corner 90 px above and left of the bounds.
        PlacementCase{"Square120", {140, 140, 120, 120}, 50.0f, 50.0f},
        // An odd size puts the centre on a half pixel: (200.5, 200.5).
        PlacementCase{"Square121", {140, 140, 121, 121}, 50.5f, 50.5f},
        // Wider than high: still 300 px, not fitted to the shorter side.
        PlacementCase{"Wide200x120", {100, 140, 200, 120}, 50.0f, 50.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageRotaryLookAndFeel, HalfwayWithDefaultAnglesIsUpright)
{
    const auto canvas =
        draw(quarteredImage(), {140, 140, 120, 120}, 0.5f, defaultStart, defaultEnd);

    const std::pair<juce::Point<int>, juce::Colour> corners[] = {
        {{100, 100}, juce::Colours::red},
        {{300, 100}, juce::Colours::lime},
        {{100, 300}, juce::Colours::blue},
        {{300, 300}, juce::Colours::white}};
    for (const auto& [point, colour] : corners)
        EXPECT_EQ(canvas.getPixelAt(point.x, point.y), colour) << point.toString();
}

struct AngleCase
{
    const char* name;
    float proportion, startAngle, endAngle;
};

// Readable test names in failure reports.
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRotaryAngle : public ::testing::TestWithParam<AngleCase>
{
};

// The angle runs from start to end with the value, clockwise from 12 o'clock, and the picture
// turns about its own centre.
TEST_P(ImageRotaryAngle, IndicatorFollowsTheAngle)
{
    const auto& c = GetParam();
    const auto canvas =
        draw(indicatorImage(), {140, 140, 120, 120}, c.proportion, c.startAngle, c.endAngle);

    const auto angle = c.startAngle + c.proportion * (c.endAngle - c.startAngle);
    const auto expected =
        juce::Point<float>(200.0f + 50.0f * std::sin(angle), 200.0f - 50.0f * std::cos(angle));
    const auto actual = centreOfInk(canvas);
    EXPECT_NEAR(actual.x, expected.x, 0.5f);
    EXPECT_NEAR(actual.y, expected.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ImageRotaryAngle,
    ::testing::Values(
        // Default knob at minimum: top turned round to about 7 o'clock.
        AngleCase{"DefaultMinimum", 0.0f, defaultStart, defaultEnd},
        AngleCase{"DefaultQuarter", 0.25f, defaultStart, defaultEnd},
        AngleCase{"DefaultMaximum", 1.0f, defaultStart, defaultEnd},
        // Start beyond end: the picture turns counter-clockwise as the value grows.
        AngleCase{"ReversedQuarter", 0.25f, defaultEnd, defaultStart},
        AngleCase{"ReversedThreeQuarters", 0.75f, defaultEnd, defaultStart},
        AngleCase{"QuarterTurn", 1.0f, 0.0f, 0.5f * pi}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageRotaryLookAndFeel, ReversedAnglesTurnTheOtherWay)
{
    const auto forward =
        centreOfInk(draw(indicatorImage(), {140, 140, 120, 120}, 0.75f, defaultStart, defaultEnd));
    const auto reversed =
        centreOfInk(draw(indicatorImage(), {140, 140, 120, 120}, 0.75f, defaultEnd, defaultStart));
    EXPECT_GT(forward.x, 220.0f);
    EXPECT_LT(reversed.x, 180.0f);
}

TEST(ImageRotaryLookAndFeel, NullImageDrawsNothingAndTheSliderStillWorks)
{
    EXPECT_TRUE(isBlank(draw(juce::Image(), {140, 140, 120, 120}, 0.3f, defaultStart, defaultEnd)));

    LookAndFeel lookAndFeel{juce::Image()};
    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setBounds(0, 0, 120, 120);
    slider.setRange(-9.0, 9.0, 0.01);
    slider.setValue(4.5);

    const auto snapshot = slider.createComponentSnapshot(slider.getLocalBounds());
    EXPECT_TRUE(isBlank(snapshot));
    EXPECT_DOUBLE_EQ(slider.getValue(), 4.5);
    slider.setLookAndFeel(nullptr);
}
} // namespace
