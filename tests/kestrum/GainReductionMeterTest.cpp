#include "KestrumEditorProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
using kestrum::test::mouseEventFor;
using kestrum::test::pumpMessages;
using kestrum::test::pumpUntil;

constexpr int meterWidth = 40;
constexpr int meterHeight = 200;
constexpr int plainColumn = 30; // right of every tick line, left of the border

juce::Image renderMeter(float level, float peakHold)
{
    GainReductionMeterComponent meter;
    meter.setSize(meterWidth, meterHeight);
    meter.level = level;
    meter.peakHold = peakHold;
    juce::Image image(juce::Image::ARGB, meterWidth, meterHeight, true);
    juce::Graphics g(image);
    meter.paint(g);
    return image;
}

// The background and the border are translucent; only the bar is opaque.
int barRows(const juce::Image& image)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt(plainColumn, y).getAlpha() == 255 ? 1 : 0;
    return rows;
}

enum class Line
{
    none,
    white,
    yellow,
    cyan
};

Line lineAt(const juce::Image& image, int row)
{
    const auto c = image.getPixelAt(plainColumn, row);
    const auto r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    if (r > 250 && g > 250 && b > 250)
        return Line::white;
    if (r > 200 && g > 200 && b < 100)
        return Line::yellow;
    if (r < 100 && g > 150 && b > 150)
        return Line::cyan;
    return Line::none;
}

std::set<int> tickRows(const juce::Image& image, int column)
{
    std::set<int> rows;
    for (int y = 1; y < image.getHeight() - 1; ++y)
        if (image.getPixelAt(column, y).getGreen() >
            image.getPixelAt(plainColumn, y).getGreen() + 10)
            rows.insert(y);
    return rows;
}

std::set<int> everyNthRow(int step, int last)
{
    std::set<int> rows;
    for (int y = step; y <= last; y += step)
        rows.insert(y);
    return rows;
}
} // namespace

TEST(GainReductionMeter, BarHeightFollowsTheScale)
{
    // Below 1 dB the scale is 22.5 % of the height per dB, from 1 dB on 15 %; full height at 6.67.
    const struct
    {
        float level;
        int rows;
    } cases[] = {{0.01f, 0}, {0.02f, 1}, {0.5f, 22},   {0.99f, 45},
                 {1.0f, 30}, {2.0f, 60}, {6.67f, 200}, {10.0f, 200}};

    for (const auto& c : cases)
        EXPECT_EQ(barRows(renderMeter(c.level, 0.0f)), c.rows) << "level " << c.level;
}

TEST(GainReductionMeter, BarColoursSwitchAtHalfADecibelAndSmallBarsAreWashed)
{
    // Near the bottom of the bar the gradient shows its bottom colour: light blue (red 0x96)
    // below 0.5 dB, cornflower blue (red 0x64) from 0.5 on; the white wash lightens it below 0.3.
    const auto bottomRed = [](float level)
    { return renderMeter(level, 0.0f).getPixelAt(plainColumn, meterHeight - 2).getRed(); };

    EXPECT_GT(bottomRed(0.29f), 170);
    EXPECT_NEAR(bottomRed(0.3f), 0x96, 8);
    EXPECT_NEAR(bottomRed(0.49f), 0x96, 8);
    EXPECT_NEAR(bottomRed(0.5f), 0x64, 8);

    const auto topGreen = [](float level)
    {
        const auto image = renderMeter(level, 0.0f);
        return image.getPixelAt(plainColumn, meterHeight - barRows(image)).getGreen();
    };
    EXPECT_GT(topGreen(2.0f), 0xc0);
}

TEST(GainReductionMeter, PeakLineHasFourRowsBelowHalfADecibelAndTwoFromThereOn)
{
    // 0.4 dB sits at row round(200 * (1 - 0.09)) = 182: cyan, white, yellow, cyan downwards.
    const auto low = renderMeter(0.0f, 0.4f);
    EXPECT_EQ(lineAt(low, 180), Line::none);
    EXPECT_EQ(lineAt(low, 181), Line::cyan);
    EXPECT_EQ(lineAt(low, 182), Line::white);
    EXPECT_EQ(lineAt(low, 183), Line::yellow);
    EXPECT_EQ(lineAt(low, 184), Line::cyan);
    EXPECT_EQ(lineAt(low, 185), Line::none);

    // 0.6 dB sits at row 173: white above yellow and nothing else.
    const auto high = renderMeter(0.0f, 0.6f);
    EXPECT_EQ(lineAt(high, 172), Line::none);
    EXPECT_EQ(lineAt(high, 173), Line::white);
    EXPECT_EQ(lineAt(high, 174), Line::yellow);
    EXPECT_EQ(lineAt(high, 175), Line::none);

    const auto count = [](float peak, Line line)
    {
        const auto image = renderMeter(0.0f, peak);
        int n = 0;
        for (int y = 1; y < meterHeight - 1; ++y)
            n += lineAt(image, y) == line ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(0.49f, Line::cyan), 2);
    EXPECT_EQ(count(0.5f, Line::cyan), 0);
    EXPECT_EQ(count(0.5f, Line::white), 1);
    EXPECT_EQ(count(0.5f, Line::yellow), 1);
    EXPECT_EQ(count(0.01f, Line::white) + count(0.01f, Line::yellow), 0);

    // The peak line is drawn over the bar.
    EXPECT_EQ(lineAt(renderMeter(3.0f, 2.0f), 140), Line::white);
}

TEST(GainReductionMeter, EmptyMeterShowsOnlyBackgroundTicksAndBorder)
{
    const auto image = renderMeter(0.0f, 0.0f);

    EXPECT_EQ(barRows(image), 0);
    // Minor ticks (30 % of the width) every tenth of the height, major ones (half the width)
    // every fifth; none to the right of that.
    EXPECT_EQ(tickRows(image, 5), everyNthRow(10, 190));
    EXPECT_EQ(tickRows(image, 15), everyNthRow(20, 180));
    EXPECT_TRUE(tickRows(image, 25).empty());

    // Translucent background, darker and more opaque at the top.
    const auto top = image.getPixelAt(plainColumn, 2);
    const auto bottom = image.getPixelAt(plainColumn, meterHeight - 3);
    EXPECT_GT(top.getAlpha(), 200);
    EXPECT_LT(bottom.getAlpha(), 110);
    EXPECT_LT(top.getPerceivedBrightness(), bottom.getPerceivedBrightness());

    // Light-grey border all round.
    for (const auto& [x, y] :
         {std::pair{0, 100}, {meterWidth - 1, 100}, {20, 0}, {20, meterHeight - 1}})
        EXPECT_GT(image.getPixelAt(x, y).getPerceivedBrightness(), 0.5f) << x << ", " << y;
}

TEST(GainReductionMeter, LeftClickClearsAndDimsForAHundredMilliseconds)
{
    GainReductionMeterComponent meter;
    meter.setSize(meterWidth, meterHeight);

    for (const auto button :
         {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier})
    {
        meter.level = 3.0f;
        meter.peakHold = 4.0f;
        meter.peakHoldMs = 500.0f;
        meter.mouseDown(mouseEventFor(meter, juce::ModifierKeys(button)));
        EXPECT_EQ(meter.level, 3.0f);
        EXPECT_EQ(meter.peakHold, 4.0f);
        EXPECT_EQ(meter.peakHoldMs, 500.0f);
        EXPECT_EQ(meter.getAlpha(), 1.0f);
    }

    meter.mouseDown(
        mouseEventFor(meter, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ(meter.level, 0.0f);
    EXPECT_EQ(meter.peakHold, 0.0f);
    EXPECT_EQ(meter.peakHoldMs, 0.0f);
    EXPECT_NEAR(meter.getAlpha(), 0.7f, 0.005f);

    // Waits for the restore rather than for a fixed time: a loaded machine runs the timer late.
    EXPECT_TRUE(pumpUntil([&] { return meter.getAlpha() == 1.0f; }, 10000));
}

TEST(GainReductionMeter, RestoreAfterTheMeterIsGoneTouchesNothing)
{
    // The meter lives in storage the test owns; once destroyed, the storage is filled with a
    // pattern that a late restore would overwrite (or crash on).
    alignas(GainReductionMeterComponent) unsigned char storage[sizeof(GainReductionMeterComponent)];
    auto* meter = new (storage) GainReductionMeterComponent();
    meter->setSize(meterWidth, meterHeight);
    meter->mouseDown(
        mouseEventFor(*meter, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    meter->~GainReductionMeterComponent();
    std::memset(storage, 0xab, sizeof(storage));

    pumpMessages(250);

    for (const auto byte : storage)
        ASSERT_EQ(byte, 0xab);
}
