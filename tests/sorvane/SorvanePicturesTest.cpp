/*
 * Checks the embedded PNG pictures of the Sorvane interface. Their IHDR headers are first read
 * straight from the bytes. Each picture is then decoded with JUCE and its pixels are compared with
 * the expected layout. That layout is an opaque 500x500 background with two transparent meter
 * windows framed by black edge rings and flat knob seats of one colour, plus 120x120 round knobs
 * with a dark pointer.
 */
#include <SorvaneBinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
struct Picture
{
    const char* data;
    int size;
};

const Picture background{SorvaneBinaryData::UI_png, SorvaneBinaryData::UI_pngSize};
const Picture inputKnob{SorvaneBinaryData::INPUT_png, SorvaneBinaryData::INPUT_pngSize};
const Picture outputKnob{SorvaneBinaryData::OUTPUT_png, SorvaneBinaryData::OUTPUT_pngSize};

juce::Image decode(const Picture& p)
{
    return juce::ImageFileFormat::loadFrom(p.data, (size_t)p.size);
}

// Meter windows as x, y, width, height: two 400x20 strips at (50, 380) and (50, 435).
const juce::Rectangle<int> meterWindows[] = {{50, 380, 400, 20}, {50, 435, 400, 20}};
} // namespace

TEST(SorvanePictures, AreRgbaPngsWithoutInterlace)
{
    struct Case
    {
        Picture picture;
        int width, height;
    };
    for (const auto& c :
         {Case{background, 500, 500}, Case{inputKnob, 120, 120}, Case{outputKnob, 120, 120}})
    {
        // 33 bytes cover the 8-byte signature plus the whole IHDR chunk (length, type, 13 data
        // bytes, CRC), so every offset read below lies inside the data.
        ASSERT_GT(c.picture.size, 33);
        const auto* bytes = reinterpret_cast<const juce::uint8*>(c.picture.data);
        EXPECT_EQ(juce::String::fromUTF8(c.picture.data + 12, 4), "IHDR");
        // Per the PNG layout, width and height are big-endian at offsets 16 and 20; bit depth,
        // colour type and interlace method follow at 24, 25 and 28.
        EXPECT_EQ((int)juce::ByteOrder::bigEndianInt(bytes + 16), c.width);
        EXPECT_EQ((int)juce::ByteOrder::bigEndianInt(bytes + 20), c.height);
        EXPECT_EQ(bytes[24], 8) << "bits per channel";
        EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
        EXPECT_EQ(bytes[28], 0) << "interlace";
    }
}

TEST(SorvanePictures, BackgroundIsOpaqueButForTwoFramedMeterWindows)
{
    const auto image = decode(background);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 500, 500));

    for (int y = 0; y < 500; ++y)
    {
        for (int x = 0; x < 500; ++x)
        {
            const int alpha = image.getPixelAt(x, y).getAlpha();
            const auto* window = std::find_if(std::begin(meterWindows), std::end(meterWindows),
                                              [x, y](auto w) { return w.contains(x, y); });
            if (window == std::end(meterWindows))
            {
                ASSERT_EQ(alpha, 255) << x << ", " << y;
                continue;
            }
            // Depth is the distance to the nearest window edge, counted inward. Pixel (50, 390)
            // has x - 50 = 0, so depth 0: the mostly opaque outer ring. Depth 1 is the half-clear
            // inner ring, and anything deeper must be nearly clear.
            const int depth = juce::jmin(x - window->getX(), window->getRight() - 1 - x,
                                         y - window->getY(), window->getBottom() - 1 - y);
            if (depth == 0)
                ASSERT_TRUE(alpha >= 200 && alpha <= 251) << x << ", " << y << ": " << alpha;
            else if (depth == 1)
                ASSERT_TRUE(alpha >= 55 && alpha <= 165) << x << ", " << y << ": " << alpha;
            else
                ASSERT_LE(alpha, 15) << x << ", " << y;
            // Both frame rings must be pure black whatever their alpha.
            if (depth <= 1)
                ASSERT_EQ(image.getPixelAt(x, y).getBrightness(), 0.0f) << x << ", " << y;
        }
    }
    // Apart from the few pixels at the inner corners, a window's inside is clear.
    EXPECT_EQ(image.getPixelAt(250, 390).getAlpha(), 0);
    // (60, 445) lies 10 pixels inside the second window.
    EXPECT_EQ(image.getPixelAt(60, 445).getAlpha(), 0);
}

TEST(SorvanePictures, KnobSeatsAreFlatDiscsInTheLabelColour)
{
    const auto image = decode(background);
    for (const auto centre : {juce::Point<float>(125.0f, 160.0f), {375.0f, 160.0f}})
        for (float angle = 0.0f; angle < 6.28f; angle += 0.3f)
            for (float radius : {0.0f, 20.0f, 40.0f, 55.0f})
            {
                // (sin, -cos) turns angle into a clockwise direction from 12 o'clock, because y
                // grows downward on screen.
                const auto p =
                    centre + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius;
                ASSERT_EQ(image.getPixelAt((int)p.x, (int)p.y), juce::Colour(0xff5e0000))
                    << p.toString();
            }
}

TEST(SorvanePictures, KnobsAreOpaqueDiscsWithClearCornersAndADarkPointer)
{
    struct Case
    {
        Picture picture;
        // For 1.25π the direction is (sin, -cos) = (-0.707, 0.707), pointing down and left; 0.75π
        // points down and right.
        float pointerAngle; // clockwise from 12 o'clock
    };
    for (const auto& c : {Case{inputKnob, 1.25f * juce::MathConstants<float>::pi},
                          Case{outputKnob, 0.75f * juce::MathConstants<float>::pi}})
    {
        const auto image = decode(c.picture);
        ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 120, 120));

        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
            {
                // Distance from the pixel's centre to the image centre. The ring between 59 and 61
                // is the antialiased rim and is left unchecked.
                const float r = std::hypot((float)x + 0.5f - 60.0f, (float)y + 0.5f - 60.0f);
                const int alpha = image.getPixelAt(x, y).getAlpha();
                if (r <= 59.0f)
                    ASSERT_EQ(alpha, 255) << x << ", " << y;
                else if (r >= 61.0f)
                    ASSERT_EQ(alpha, 0) << x << ", " << y;
            }

        // Dark along the pointer over the face, light on the opposite side.
        for (float radius : {15.0f, 25.0f, 35.0f, 42.0f})
        {
            const juce::Point<float> dir(std::sin(c.pointerAngle), -std::cos(c.pointerAngle));
            const auto on = juce::Point<float>(60.0f, 60.0f) + dir * radius;
            const auto opposite = juce::Point<float>(60.0f, 60.0f) - dir * radius;
            EXPECT_LT(image.getPixelAt((int)on.x, (int)on.y).getBrightness(), 0.2f) << radius;
            EXPECT_GT(image.getPixelAt((int)opposite.x, (int)opposite.y).getBrightness(), 0.5f)
                << radius;
        }
    }
}
