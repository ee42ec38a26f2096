// The window's pixels: the turned knob pictures kept between paints, and the timer's repaint of
// only what can have changed, must show exactly what painting everything afresh shows.
#include "KestrumEditorProbe.h"
#include "common/WindowRepaints.h"

#include <KestrumBinaryData.h>
#include <gtest/gtest.h>

namespace
{
using kestrum::test::setParameterDb;

// Draws the knobs the plain way, straight through the graphics context's transform on every
// paint; everything else comes from the editor's own look-and-feel.
class PlainKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    explicit PlainKnobLookAndFeel(CustomKnobLookAndFeel& ours) : ours(ours) {}

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override
    {
        return ours.getTypefaceForFont(font);
    }
    void drawLabel(juce::Graphics& g, juce::Label& label) override { ours.drawLabel(g, label); }
    juce::Label* createSliderTextBox(juce::Slider& slider) override
    {
        return ours.createSliderTextBox(slider);
    }
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override
    {
        return ours.getSliderLayout(slider);
    }

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                          float, float, juce::Slider& slider) override
    {
        const auto isInput = slider.getName() == "inputGain";
        const auto image =
            isInput ? juce::ImageCache::getFromMemory(KestrumBinaryData::Knob_UI_Left_png,
                                                      KestrumBinaryData::Knob_UI_Left_pngSize)
                    : juce::ImageCache::getFromMemory(KestrumBinaryData::Knob_UI_Right_png,
                                                      KestrumBinaryData::Knob_UI_Right_pngSize);
        const auto angle = position * 5.0265474f + 3.7699115f + (isInput ? 9.0f : -8.7f);
        g.drawImageTransformed(image,
                               juce::AffineTransform::translation(-(float)image.getWidth() * 0.5f,
                                                                  -(float)image.getHeight() * 0.5f)
                                   .rotated(angle)
                                   .translated((float)(x + width / 2), (float)(y + height / 2)),
                               false);
    }

private:
    CustomKnobLookAndFeel& ours;
};

struct KestrumEditorPaintTest : ::testing::Test
{
    KestrumAudioProcessor processor;
    KestrumAudioProcessorEditor editor{processor};
    GainReductionMeterComponent& meter = KestrumEditorProbe::meter(editor);

    juce::Image paintWhole() { return quorbell::test::WindowRepaints::paintWhole(editor); }

    void setKnobs(float inputDb, float outputDb)
    {
        setParameterDb(processor, "inputGain", inputDb);
        setParameterDb(processor, "outputGain", outputDb);
    }
};

// Pixels of the two images that differ, and the largest difference of one channel.
struct PixelDifference
{
    int pixels = 0;
    int largestStep = 0;
};

PixelDifference compare(const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    PixelDifference d;
    for (int y = 0; y < pa.height; ++y)
        for (int x = 0; x < pa.width; ++x)
        {
            const auto p = pa.getPixelColour(x, y);
            const auto q = pb.getPixelColour(x, y);
            const auto step = juce::jmax(
                std::abs(p.getAlpha() - q.getAlpha()), std::abs(p.getRed() - q.getRed()),
                std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue()));
            d.pixels += step != 0 ? 1 : 0;
            d.largestStep = juce::jmax(d.largestStep, step);
        }
    return d;
}

// Knob values (dB) and meter values, from the ends of both ranges to odd values in between.
const struct WindowState
{
    float inputDb;
    float outputDb;
    float level;
    float peakHold;
} windowStates[] = {{0.0f, 0.0f, 0.0f, 0.0f},    {24.0f, -24.0f, 10.0f, 10.0f},
                    {6.5f, -3.25f, 0.3f, 0.45f}, {12.0f, -0.05f, 4.0f, 6.0f},
                    {0.01f, -12.0f, 1.2f, 9.5f}, {6.5f, -3.25f, 7.0f, 0.06f}};
} // namespace

// Identical, not merely close: the kept picture is resampled over the same spans as a paint of
// the whole window would resample it, and blending it later onto the background gives what
// blending each resampled pixel straight away gives.
TEST_F(KestrumEditorPaintTest, KeptKnobPicturesShowExactlyWhatDrawingThemAfreshShows)
{
    auto& ours = KestrumEditorProbe::lookAndFeel(editor);
    PlainKnobLookAndFeel plain(ours);
    auto& input = KestrumEditorProbe::input(editor);
    auto& output = KestrumEditorProbe::output(editor);
    const auto background =
        juce::ImageCache::getFromMemory(KestrumBinaryData::UI_png, KestrumBinaryData::UI_pngSize);

    // One editor goes through every state, so each kept picture has to follow its knob.
    for (const auto& s : windowStates)
    {
        setKnobs(s.inputDb, s.outputDb);
        meter.level = s.level;
        meter.peakHold = s.peakHold;
        meter.repaint();
        const auto kept = paintWhole();

        for (auto* knob : {&input, &output})
            knob->setLookAndFeel(&plain);
        const auto afresh = paintWhole();
        for (auto* knob : {&input, &output})
            knob->setLookAndFeel(&ours);

        const auto difference = compare(kept, afresh);
        EXPECT_EQ(difference.pixels, 0) << "input " << s.inputDb << ", output " << s.outputDb
                                        << ": largest step " << difference.largestStep;
        for (const auto* knob : {&input, &output})
        {
            const auto centre = knob->getBounds().getCentre().translated(0, 15);
            EXPECT_NE(kept.getPixelAt(centre.x, centre.y),
                      background.getPixelAt(centre.x, centre.y))
                << knob->getName() << " shows no knob";
        }
    }
}

// Outside the knobs and the meter, the window is the background with the whole overlay over it,
// both drawn as plain pictures: drawing only the overlay's ink, and only the parts of the pictures
// being repainted, leaves nothing out.
TEST_F(KestrumEditorPaintTest, PicturesShowAsIfDrawnWhole)
{
    meter.level = 5.0f;
    meter.peakHold = 8.0f;
    const auto window = paintWhole();

    const auto background =
        juce::ImageCache::getFromMemory(KestrumBinaryData::UI_png, KestrumBinaryData::UI_pngSize);
    const auto overlay = juce::ImageCache::getFromMemory(
        KestrumBinaryData::Gain_Reduction_UI_png, KestrumBinaryData::Gain_Reduction_UI_pngSize);
    juce::Image expected(juce::Image::ARGB, 800, 500, true);
    {
        juce::Graphics g(expected);
        for (const auto& picture : {background, overlay})
            g.drawImage(picture, expected.getBounds().toFloat(),
                        juce::RectanglePlacement::fillDestination);
    }

    int bezelPixels = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 800; ++x)
        {
            auto insideAChild = false;
            for (auto* child : editor.getChildren())
                insideAChild = insideAChild || child->getBounds().contains(x, y);
            if (insideAChild)
                continue;
            ASSERT_EQ(window.getPixelAt(x, y), expected.getPixelAt(x, y)) << x << ", " << y;
            bezelPixels += expected.getPixelAt(x, y) != background.getPixelAt(x, y) ? 1 : 0;
        }
    EXPECT_GT(bezelPixels, 2000);
}

// On a scaled display the picture is turned at the display's resolution, not kept.
TEST_F(KestrumEditorPaintTest, ScaledDisplaysGetKnobsTurnedAtTheirOwnResolution)
{
    auto& ours = KestrumEditorProbe::lookAndFeel(editor);
    PlainKnobLookAndFeel plain(ours);
    auto& input = KestrumEditorProbe::input(editor);
    setKnobs(7.5f, -2.0f);

    const auto kept = input.createComponentSnapshot(input.getLocalBounds(), true, 2.0f);
    input.setLookAndFeel(&plain);
    const auto afresh = input.createComponentSnapshot(input.getLocalBounds(), true, 2.0f);
    input.setLookAndFeel(&ours);

    EXPECT_EQ(kept.getWidth(), 340);
    EXPECT_EQ(compare(kept, afresh).pixels, 0);
}

// The window as the peer keeps it: painted whole once, then after each timer tick only the areas
// the editor asked for. The limiter works, the held peak falls, the knobs are turned by the host;
// after every tick the window must be exactly what a whole repaint would show.
TEST_F(KestrumEditorPaintTest, TimerRepaintsLeaveTheWindowAsAWholeRepaintWould)
{
    quorbell::test::WindowRepaints window(editor);
    window.askForWholeWindow();
    window.paintAsked();

    const float reductions[] = {0.0f, 0.5f, 3.0f, 9.0f, 12.0f, 2.0f, 0.2f, 0.0f};
    auto readoutsSeen = juce::StringArray();
    for (int tick = 0; tick < 300; ++tick)
    {
        if (tick == 40)
            setKnobs(18.0f, -0.04f);
        if (tick == 90)
            setKnobs(3.3f, -9.9f);

        processor.gainReductionDb.store(tick < 64 ? reductions[tick / 8] : 0.0f,
                                        std::memory_order_relaxed);
        editor.timerCallback();
        readoutsSeen.addIfNotAlreadyThere(peakReadoutText(meter.peakHold));

        window.paintAsked();
        const auto difference = compare(window.image(), paintWhole());
        ASSERT_EQ(difference.pixels, 0)
            << "tick " << tick << ", readout " << peakReadoutText(meter.peakHold)
            << ": largest step " << difference.largestStep;
    }
    EXPECT_GT(readoutsSeen.size(), 50);
}
