/*
 * Checks the bundled PNG art against the editor's layout. Each image is decoded from the binary
 * data, converted to ARGB and then sampled or counted pixel by pixel. The meter rectangle marks
 * the 40×200 area of the 800×500 art that is kept clear. The background must be transparent there
 * and ramp up to opaque just outside it, the overlay may draw only a bezel in a band round it, and
 * each knob face must fill only the centred square of its 300-pixel image, with its pointer at a
 * fixed angle.
 */
#include "KestrumEditorProbe.h"

#include <KestrumBinaryData.h>
#include <gtest/gtest.h>

namespace
{
using kestrum::test::angularDistance;
using kestrum::test::pointerDegrees;

juce::Image decode(const char* data, int size)
{
    // Converted to ARGB so that getPixelAt gives a real alpha whatever format the PNG decodes to;
    // a failed decode shows up as wrong bounds in the assertions that follow.
    return juce::ImageFileFormat::loadFrom(data, (size_t)size).convertedToFormat(juce::Image::ARGB);
}

// Counts the pixels matching the predicate, which gets the coordinates and the colour; tests
// expect 0 to prove that a property holds over the whole image.
template <typename Predicate> int countPixels(const juce::Image& image, Predicate&& predicate)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += predicate(x, y, image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}

// Covers x 380 to 419 and y 145 to 344, since contains excludes the right and bottom edges.
const juce::Rectangle<int> meter{380, 145, 40, 200};
} // namespace

TEST(KestrumArt, BackgroundIsOpaqueButForASoftWindowOverTheMeter)
{
    const auto image = decode(KestrumBinaryData::UI_png, KestrumBinaryData::UI_pngSize);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(800, 500));

    EXPECT_EQ(countPixels(image, [](int x, int y, juce::Colour c)
                          { return meter.contains(x, y) && c.getAlpha() != 0; }),
              0);
    // Fully opaque from about five pixels outside the meter.
    EXPECT_EQ(countPixels(image,
                          [](int x, int y, juce::Colour c)
                          {
                              // This leaves a ramp band of x 375 to 379 and 420 to 423, and of y
                              // 140 to 144 and 345 to 348; the sample at (377, 245) lies in the
                              // left part.
                              const auto outside = x <= 374 || x >= 424 || y <= 139 || y >= 349;
                              return outside && c.getAlpha() != 255;
                          }),
              0);
    // ... with a ramp in between rather than a hard edge.
    EXPECT_GT(image.getPixelAt(377, 245).getAlpha(), 0);
    EXPECT_LT(image.getPixelAt(377, 245).getAlpha(), 255);

    // Black wells under the knobs, on a light panel.
    for (const auto& centre : {juce::Point<int>(234, 306), juce::Point<int>(584, 306)})
    {
        // The centre and points 70 pixels to the left and below must all be dark, so each well is
        // at least that large.
        EXPECT_LT(image.getPixelAt(centre.x, centre.y).getPerceivedBrightness(), 0.08f);
        EXPECT_LT(image.getPixelAt(centre.x - 70, centre.y).getPerceivedBrightness(), 0.15f);
        EXPECT_LT(image.getPixelAt(centre.x, centre.y + 70).getPerceivedBrightness(), 0.15f);
    }
    // Samples well away from both wells and the meter stand for the panel.
    EXPECT_GT(image.getPixelAt(60, 300).getPerceivedBrightness(), 0.6f);
    EXPECT_GT(image.getPixelAt(700, 130).getPerceivedBrightness(), 0.6f);
}

TEST(KestrumArt, OverlayIsOnlyTheBezelAroundTheMeter)
{
    const auto image = decode(KestrumBinaryData::Gain_Reduction_UI_png,
                              KestrumBinaryData::Gain_Reduction_UI_pngSize);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(800, 500));

    // Spans x 351 to 448 and y 116 to 372, about 29 pixels past the meter on each side; outside it
    // the overlay must be fully clear.
    const juce::Rectangle<int> reach(351, 116, 98, 257);
    EXPECT_EQ(countPixels(image, [&](int x, int y, juce::Colour c)
                          { return !reach.contains(x, y) && c.getAlpha() != 0; }),
              0);
    // Inside the meter only a faint alpha, up to 10, is allowed, so the overlay never covers the
    // bar.
    EXPECT_EQ(countPixels(image, [](int x, int y, juce::Colour c)
                          { return meter.contains(x, y) && c.getAlpha() > 10; }),
              0);

    // A near-black ring, about 8 pixels wide, hugging the meter on all four sides ...
    for (const auto& [x, y] : {std::pair{372, 245},
                               {378, 245},
                               {421, 245},
                               {426, 245},
                               {400, 138},
                               {400, 143},
                               {400, 346},
                               {400, 351}})
    {
        // Each pair of points brackets the ring on one side of the meter, at its outer and inner
        // edge, and both points must be opaque and dark.
        const auto c = image.getPixelAt(x, y);
        EXPECT_EQ(c.getAlpha(), 255) << x << ", " << y;
        EXPECT_LT(c.getPerceivedBrightness(), 0.25f) << x << ", " << y;
    }
    // ... and a faint shadow around it.
    EXPECT_GT(image.getPixelAt(364, 245).getAlpha(), 0);
    EXPECT_LE(image.getPixelAt(364, 245).getAlpha(), 8);
}

TEST(KestrumArt, KnobFacesFillOnlyTheCentredSquareWithTheirPointers)
{
    const struct
    {
        const char* data;
        int size;
        float pointer;
    } knobs[] = {
        {KestrumBinaryData::Knob_UI_Left_png, KestrumBinaryData::Knob_UI_Left_pngSize, 229.0f},
        {KestrumBinaryData::Knob_UI_Right_png, KestrumBinaryData::Knob_UI_Right_pngSize, 132.0f}};

    for (const auto& knob : knobs)
    {
        const auto image = decode(knob.data, knob.size);
        ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(300, 300));

        // Spans 75 to 224 on both axes, centred on (150, 150), the same centre the pointer is
        // measured around.
        const juce::Rectangle<int> square(75, 75, 150, 150);
        EXPECT_EQ(countPixels(image, [&](int x, int y, juce::Colour c)
                              { return !square.contains(x, y) && c.getAlpha() != 0; }),
                  0);
        // The centre and a point 60 pixels to the right are solid, so the face is filled and not
        // just outlined.
        EXPECT_EQ(image.getPixelAt(150, 150).getAlpha(), 255);
        EXPECT_EQ(image.getPixelAt(150 + 60, 150).getAlpha(), 255);
        // Each face has its own pointer angle, checked within 1 degree.
        EXPECT_LT(angularDistance(pointerDegrees(image, {150.0f, 150.0f}), knob.pointer), 1.0f);

        // Brushed metal: mid-grey with fine concentric variation, not a flat fill.
        const auto a = image.getPixelAt(150, 110), b = image.getPixelAt(150, 100);
        // Rows 110 and 100 lie 40 and 50 pixels above the centre on one vertical, and must differ
        // in colour for the surface to be textured.
        EXPECT_GT(a.getPerceivedBrightness(), 0.4f);
        EXPECT_NE(a.getARGB(), b.getARGB());
    }
}
