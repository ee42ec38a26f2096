// Paints the Sorvane window's pictures and writes them as PNG files:
//   UI.png     500 x 500 background plate with two transparent meter windows
//   INPUT.png  120 x 120 input knob, pointer at the lower left
//   OUTPUT.png 120 x 120 output knob, pointer at the lower right
//
// Built and run by the sorvane_art target.

#include "common/art/Pictures.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

const juce::Colour labelRed(0xff5e0000);
const juce::Colour ink(0xff2e2621);
const juce::Colour panelInk(0xffe3d6b8);
const juce::Colour amber(0xffe0a458);

using Fonts = quorbell::EmbeddedFonts;

// Cap height of Liberation Sans as a share of a JUCE 7 font height (ascent + descent).
float heightForCaps(float capHeight)
{
    return capHeight * (0.905f + 0.212f) / 0.729f;
}

// Draws one line of text centred on centreX with its baseline at baselineY. Letter spacing adds
// space after the last letter too, which is taken off again so the ink stays centred.
void drawCentredLine(juce::Graphics& g, const juce::Font& font, const juce::String& text,
                     float centreX, float baselineY)
{
    const float trailing = font.getExtraKerningFactor() * font.getHeight();
    const float width = font.getStringWidthFloat(text) - trailing;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, centreX - width * 0.5f, baselineY);
    glyphs.draw(g);
}

void drawLine(juce::Graphics& g, const juce::Font& font, const juce::String& text, float x,
              float baselineY)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, x, baselineY);
    glyphs.draw(g);
}

// Lettering stamped into a light plate: a light edge below, the ink on top.
template <typename DrawFn> void engraved(juce::Graphics& g, juce::Colour colour, DrawFn draw)
{
    {
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::translation(0.0f, 1.0f));
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        draw();
    }
    g.setColour(colour);
    draw();
}

// Lettering printed on the dark panel: a soft dark edge above, the ink on top.
template <typename DrawFn> void printed(juce::Graphics& g, juce::Colour colour, DrawFn draw)
{
    {
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::translation(0.0f, -1.0f));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        draw();
    }
    g.setColour(colour);
    draw();
}

// Adds fine brushing along the rows and a little grain to every opaque pixel in area.
void brush(juce::Image& image, juce::Rectangle<int> area, float streakDepth, float grainDepth,
           juce::int64 seed)
{
    juce::Random random(seed);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        float streak = random.nextFloat() - 0.5f;
        const float rowShade = (random.nextFloat() - 0.5f) * 0.6f;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            streak += ((random.nextFloat() - 0.5f) - streak) * 0.04f;
            const float grain = (random.nextFloat() - 0.5f) * grainDepth;
            const float shift = (streak * 2.0f + rowShade) * streakDepth + grain;

            const auto colour = pixels.getPixelColour(x, y);
            if (colour.getAlpha() == 0)
                continue;
            auto adjust = [shift](juce::uint8 c)
            { return (juce::uint8)juce::jlimit(0, 255, juce::roundToInt((float)c + shift)); };
            pixels.setPixelColour(x, y,
                                  juce::Colour(adjust(colour.getRed()), adjust(colour.getGreen()),
                                               adjust(colour.getBlue()), colour.getAlpha()));
        }
    }
}

void drawScrew(juce::Graphics& g, juce::Point<float> centre, float slotAngle)
{
    const float r = 6.5f;
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.fillEllipse(centre.x - r - 0.5f, centre.y - r + 1.0f, 2 * r + 1.0f, 2 * r + 1.0f);

    juce::ColourGradient head(juce::Colour(0xfff4f2ee), centre.x - 2.5f, centre.y - 3.0f,
                              juce::Colour(0xff77736c), centre.x + r, centre.y + r, true);
    g.setGradientFill(head);
    g.fillEllipse(centre.x - r, centre.y - r, 2 * r, 2 * r);
    g.setColour(juce::Colour(0xff57534d));
    g.drawEllipse(centre.x - r, centre.y - r, 2 * r, 2 * r, 0.8f);

    const auto along = juce::Point<float>(std::cos(slotAngle), std::sin(slotAngle)) * (r - 1.2f);
    g.setColour(juce::Colours::white.withAlpha(0.45f));
    g.drawLine({centre - along + juce::Point<float>(0.0f, 0.9f),
                centre + along + juce::Point<float>(0.0f, 0.9f)},
               1.4f);
    g.setColour(juce::Colour(0xff2c2a27));
    g.drawLine({centre - along, centre + along}, 1.7f);
}

// The scale printed around a knob whose minimum sits at minAngle (clockwise from 12 o'clock) and
// which turns once over its range: a tick per dB, a longer one every 6 dB, with figures.
void drawKnobScale(juce::Graphics& g, const Fonts& fonts, juce::Point<float> centre, float minAngle,
                   const juce::StringArray& figures)
{
    auto pointAt = [centre](float angle, float radius)
    { return centre + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius; };

    for (int i = 0; i < 24; ++i)
    {
        const float angle = minAngle + (float)i * 2.0f * pi / 24.0f;
        const bool major = i % 6 == 0;
        const float inner = major ? 64.5f : 65.5f;
        const float outer = major ? 73.0f : 69.5f;
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.drawLine({pointAt(angle, inner) + juce::Point<float>(0.0f, 0.8f),
                    pointAt(angle, outer) + juce::Point<float>(0.0f, 0.8f)},
                   major ? 2.0f : 1.2f);
        g.setColour(major ? ink : ink.withAlpha(0.75f));
        g.drawLine({pointAt(angle, inner), pointAt(angle, outer)}, major ? 2.0f : 1.1f);
    }

    const auto font = fonts.font(true, heightForCaps(7.5f), 0.02f);
    const float offsets[] = {0.0f, 0.5f * pi, pi, 1.5f * pi};
    for (int i = 0; i < figures.size(); ++i)
    {
        // The shared minimum/maximum position carries two figures, one either side of its tick.
        const bool split = i == 0;
        for (int side = 0; side < (split ? 2 : 1); ++side)
        {
            const float nudge = split ? (side == 0 ? 0.17f : -0.17f) : 0.0f;
            const auto text = split ? figures[0]
                                          .fromFirstOccurrenceOf(side == 0 ? "" : "|", false, false)
                                          .upToFirstOccurrenceOf("|", false, false)
                                    : figures[i];
            const auto at = pointAt(minAngle + offsets[i] + nudge, 83.0f);
            engraved(g, ink, [&] { drawCentredLine(g, font, text, at.x, at.y + 3.75f); });
        }
    }
}

void drawKnobSeat(juce::Graphics& g, juce::Point<float> centre)
{
    // Soft shadow cast by the knob onto the plate, then the recess it sits in.
    for (int i = 0; i < 8; ++i)
    {
        const float r = 60.0f + (float)i * 0.9f;
        g.setColour(juce::Colours::black.withAlpha(0.045f));
        g.fillEllipse(centre.x - r, centre.y - r + 3.0f, 2 * r, 2 * r);
    }
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.drawEllipse(centre.x - 61.5f, centre.y - 61.0f, 123.0f, 123.0f, 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawEllipse(centre.x - 61.5f, centre.y - 62.0f, 123.0f, 123.0f, 1.0f);

    // The flat disc in the label colour under the knob picture.
    g.setColour(labelRed);
    g.fillEllipse(centre.x - 57.0f, centre.y - 57.0f, 114.0f, 114.0f);
}

juce::Rectangle<int> inputWindow()
{
    return {50, 380, 400, 20};
}
juce::Rectangle<int> outputWindow()
{
    return {50, 435, 400, 20};
}

void drawMeterSurround(juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> window,
                       const juce::String& caption)
{
    const auto w = window.toFloat();

    // Recessed bezel: shade above and left, a light lip below and right.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRect(w.getX() - 2.0f, w.getY() - 2.0f, w.getWidth() + 3.0f, 2.0f);
    g.fillRect(w.getX() - 2.0f, w.getY(), 2.0f, w.getHeight());
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.fillRect(w.getX() - 1.0f, w.getBottom(), w.getWidth() + 2.0f, 1.0f);
    g.fillRect(w.getRight(), w.getY() - 1.0f, 1.0f, w.getHeight() + 1.0f);

    // dB ticks above the window, every 3 dB from -24 to 0, longer every 6 dB.
    for (int db = -24; db <= 0; db += 3)
    {
        const float x = w.getX() + w.getWidth() * (float)(db + 24) / 24.0f;
        const bool major = db % 6 == 0;
        g.setColour(panelInk.withAlpha(major ? 0.7f : 0.4f));
        const float x0 = juce::jlimit(w.getX(), w.getRight() - 1.0f, std::floor(x));
        g.fillRect(x0, w.getY() - (major ? 7.0f : 5.0f), 1.0f, major ? 4.0f : 2.0f);
    }

    const auto font = fonts.font(true, heightForCaps(10.0f), 0.14f);
    printed(g, amber, [&] { drawLine(g, font, caption, w.getX(), w.getY() - 10.0f); });

    const auto unit = fonts.font(false, heightForCaps(7.0f), 0.1f);
    printed(g, panelInk.withAlpha(0.6f),
            [&]
            {
                const float width = unit.getStringWidthFloat("dBFS");
                drawLine(g, unit, "dBFS", w.getRight() - width - 20.0f, w.getY() - 10.0f);
            });
}

// Clears the window to transparent but for a thin dark inset frame: the outer ring darker, the
// inner ring lighter, the top edges darker than the bottom ones (light falls from above).
void cutMeterWindow(juce::Image& image, juce::Rectangle<int> window)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    const int outer[] = {251, 228, 214, 200}; // top, left, right, bottom
    const int inner[] = {165, 118, 92, 55};

    for (int y = window.getY(); y < window.getBottom(); ++y)
    {
        for (int x = window.getX(); x < window.getRight(); ++x)
        {
            const int fromTop = y - window.getY();
            const int fromLeft = x - window.getX();
            const int fromRight = window.getRight() - 1 - x;
            const int fromBottom = window.getBottom() - 1 - y;
            const int distances[] = {fromTop, fromLeft, fromRight, fromBottom};
            const int nearest = (int)(std::min_element(std::begin(distances), std::end(distances)) -
                                      std::begin(distances));
            const int depth = distances[nearest];

            int alpha = 0;
            if (depth == 0)
                alpha = outer[nearest];
            else if (depth == 1)
                alpha = inner[nearest];
            else if (std::min(fromTop, fromBottom) == 2 && std::min(fromLeft, fromRight) == 2)
                alpha = 12;

            pixels.setPixelColour(x, y, juce::Colour((juce::uint8)0, 0, 0, (juce::uint8)alpha));
        }
    }
}

juce::Image paintBackground(const Fonts& fonts)
{
    juce::Image image(juce::Image::ARGB, 500, 500, true);
    {
        juce::Graphics g(image);

        // Warm ivory plate, a touch darker towards the bottom.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffefe8d8), 0.0f, 0.0f,
                                               juce::Colour(0xffd9cfb9), 0.0f, 500.0f, false));
        g.fillAll();
    }
    brush(image, image.getBounds(), 3.2f, 5.0f, 0x50a7);

    juce::Graphics g(image);

    // Vignette: the plate falls off slightly towards its edges.
    {
        juce::ColourGradient vignette(juce::Colours::transparentBlack, 250.0f, 200.0f,
                                      juce::Colours::black.withAlpha(0.16f), 250.0f + 360.0f,
                                      200.0f, true);
        g.setGradientFill(vignette);
        g.fillRect(image.getBounds());
    }

    // Bevelled plate edge.
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(0, 0, 500, 1);
    g.fillRect(0, 0, 1, 500);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRect(0, 499, 500, 1);
    g.fillRect(499, 0, 1, 500);
    g.setColour(juce::Colours::black.withAlpha(0.12f));
    g.drawRect(1, 1, 498, 498, 1);

    // Title and subtitle.
    {
        const auto title = fonts.font(true, heightForCaps(33.0f), 0.22f);
        engraved(g, labelRed, [&] { drawCentredLine(g, title, "SORVANE", 250.0f, 50.0f); });

        const auto subtitle = fonts.font(true, heightForCaps(8.0f), 0.42f);
        const juce::String text("TAPE SATURATION");
        engraved(g, ink, [&] { drawCentredLine(g, subtitle, text, 250.0f, 68.0f); });

        const float half = (subtitle.getStringWidthFloat(text) -
                            subtitle.getExtraKerningFactor() * subtitle.getHeight()) *
                           0.5f;
        for (float side : {-1.0f, 1.0f})
        {
            const float from = 250.0f + side * (half + 10.0f);
            const float to = 250.0f + side * (half + 62.0f);
            g.setColour(juce::Colours::white.withAlpha(0.55f));
            g.drawLine(std::min(from, to), 65.0f, std::max(from, to), 65.0f, 1.0f);
            g.setColour(labelRed.withAlpha(0.8f));
            g.drawLine(std::min(from, to), 64.0f, std::max(from, to), 64.0f, 1.0f);
        }
    }

    // Knob seats and scales.
    const juce::Point<float> inputCentre(125.0f, 160.0f);
    const juce::Point<float> outputCentre(375.0f, 160.0f);
    drawKnobScale(g, fonts, inputCentre, 1.25f * pi, {"0|24", "6", "12", "18"});
    drawKnobScale(g, fonts, outputCentre, 0.75f * pi, {"-12|+12", "-6", "0", "+6"});
    drawKnobSeat(g, inputCentre);
    drawKnobSeat(g, outputCentre);

    // Captions under the value labels.
    {
        const auto caption = fonts.font(true, heightForCaps(12.0f), 0.16f);
        engraved(g, ink, [&] { drawCentredLine(g, caption, "INPUT", 125.0f, 280.0f); });
        engraved(g, ink, [&] { drawCentredLine(g, caption, "OUTPUT", 375.0f, 280.0f); });
    }

    // Screws.
    drawScrew(g, {16.0f, 16.0f}, 0.6f);
    drawScrew(g, {484.0f, 16.0f}, 2.2f);
    drawScrew(g, {16.0f, 484.0f}, 1.3f);
    drawScrew(g, {484.0f, 484.0f}, 0.2f);

    // The dark meter panel set into the plate.
    const juce::Rectangle<float> panel(28.0f, 292.0f, 444.0f, 192.0f);
    {
        juce::Image panelImage(juce::Image::ARGB, 500, 500, true);
        {
            juce::Graphics pg(panelImage);
            pg.setGradientFill(juce::ColourGradient(juce::Colour(0xff302a25), 0.0f, panel.getY(),
                                                    juce::Colour(0xff1a1714), 0.0f,
                                                    panel.getBottom(), false));
            pg.fillRoundedRectangle(panel, 7.0f);
        }
        brush(panelImage, panel.toNearestInt(), 1.6f, 4.0f, 0x2b41);

        g.setColour(juce::Colours::white.withAlpha(0.75f));
        g.drawRoundedRectangle(panel.translated(0.0f, 1.0f).expanded(0.5f), 7.5f, 1.0f);
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.drawRoundedRectangle(panel.translated(0.0f, -1.0f).expanded(0.5f), 7.5f, 1.0f);
        g.setOpacity(1.0f);
        g.drawImageAt(panelImage, 0, 0);
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawRoundedRectangle(panel.reduced(0.5f), 7.0f, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.07f));
        g.drawRoundedRectangle(panel.reduced(1.5f), 6.0f, 1.0f);
    }

    // Two-line legend at the top of the panel.
    {
        const auto key = fonts.font(true, heightForCaps(10.0f), 0.1f);
        const auto body = fonts.font(false, heightForCaps(10.0f), 0.01f);
        auto legendLine = [&](const juce::String& keyword, const juce::String& rest, float baseline)
        {
            const float gap = 7.0f;
            const float keyWidth =
                key.getStringWidthFloat(keyword) - key.getExtraKerningFactor() * key.getHeight();
            const float width = keyWidth + gap + body.getStringWidthFloat(rest);
            const float x = 250.0f - width * 0.5f;
            printed(g, amber, [&] { drawLine(g, key, keyword, x, baseline); });
            printed(g, panelInk, [&] { drawLine(g, body, rest, x + keyWidth + gap, baseline); });
        };
        legendLine("INPUT", "sets where the tape begins to saturate, 0 to +24 dB", 318.0f);
        legendLine("OUTPUT", "trims the level that leaves the tape, -12 to +12 dB", 346.0f);
    }

    drawMeterSurround(g, fonts, inputWindow(), "INPUT");
    drawMeterSurround(g, fonts, outputWindow(), "OUTPUT");

    // Maker's mark between the lower screws.
    {
        const auto mark = fonts.font(true, heightForCaps(6.0f), 0.5f);
        engraved(g, ink.withAlpha(0.7f),
                 [&] { drawCentredLine(g, mark, "QUORBELL", 250.0f, 494.0f); });
    }

    cutMeterWindow(image, inputWindow());
    cutMeterWindow(image, outputWindow());
    return image;
}

juce::Image paintKnob(float pointerAngle)
{
    constexpr int size = 120;
    const juce::Point<float> c(60.0f, 60.0f);

    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);

    // Gunmetal skirt with knurled grip.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a5854), c.x, c.y,
                                           juce::Colour(0xff2a2927), c.x + 60.0f, c.y, true));
    g.fillEllipse(0.0f, 0.0f, 120.0f, 120.0f);

    {
        juce::Graphics::ScopedSaveState state(g);
        juce::Path skirt;
        skirt.addEllipse(0.0f, 0.0f, 120.0f, 120.0f);
        g.reduceClipRegion(skirt);
        for (int i = 0; i < 72; ++i)
        {
            const float a = (float)i * 2.0f * pi / 72.0f;
            const juce::Point<float> dir(std::sin(a), -std::cos(a));
            g.setColour(juce::Colours::black.withAlpha(0.45f));
            g.drawLine({c + dir * 47.5f, c + dir * 61.0f}, 1.6f);
            const juce::Point<float> side(std::sin(a + 0.022f), -std::cos(a + 0.022f));
            g.setColour(juce::Colours::white.withAlpha(0.16f));
            g.drawLine({c + side * 47.5f, c + side * 61.0f}, 0.9f);
        }
    }
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawEllipse(0.6f, 0.6f, 118.8f, 118.8f, 1.2f);

    // Chamfer between skirt and cap.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe9e7e2), c.x, c.y - 48.0f,
                                           juce::Colour(0xff6d6a65), c.x, c.y + 48.0f, false));
    g.fillEllipse(c.x - 48.0f, c.y - 48.0f, 96.0f, 96.0f);

    // Spun aluminium cap: concentric machining rings, lit from the centre outwards.
    {
        juce::Image cap(juce::Image::ARGB, size, size, true);
        juce::Random random(0x7a11);
        {
            juce::Image::BitmapData pixels(cap, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < size; ++y)
            {
                for (int x = 0; x < size; ++x)
                {
                    const float dx = (float)x + 0.5f - c.x;
                    const float dy = (float)y + 0.5f - c.y;
                    const float r = std::sqrt(dx * dx + dy * dy);
                    const float coverage = juce::jlimit(0.0f, 1.0f, 45.5f - r);
                    if (coverage <= 0.0f)
                        continue;
                    const float dome = 1.0f - 0.32f * std::pow(r / 45.0f, 1.6f);
                    const float rings =
                        0.035f * std::sin(r * 3.1f) + 0.02f * std::sin(r * 7.3f + 1.0f);
                    const float grain = (random.nextFloat() - 0.5f) * 0.03f;
                    const float level = juce::jlimit(0.0f, 1.0f, 0.80f * dome + rings + grain);
                    const int v = juce::roundToInt(level * 255.0f);
                    pixels.setPixelColour(
                        x, y,
                        juce::Colour((juce::uint8)v, (juce::uint8)v,
                                     (juce::uint8)juce::jmin(255, v + 4),
                                     (juce::uint8)juce::roundToInt(coverage * 255.0f)));
                }
            }
        }
        g.setOpacity(1.0f);
        g.drawImageAt(cap, 0, 0);
    }
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.drawEllipse(c.x - 45.5f, c.y - 45.5f, 91.0f, 91.0f, 1.0f);

    // Pointer: a dark line from the centre to the rim, cut into the cap with a light lip. It is
    // clipped to the disc so the corners stay clear.
    {
        juce::Graphics::ScopedSaveState state(g);
        juce::Path disc;
        disc.addEllipse(0.0f, 0.0f, 120.0f, 120.0f);
        g.reduceClipRegion(disc);

        const juce::Point<float> dir(std::sin(pointerAngle), -std::cos(pointerAngle));
        const juce::Point<float> normal(-dir.y, dir.x);
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        g.drawLine({c + normal * 2.4f, c + dir * 58.0f + normal * 2.4f}, 1.0f);
        juce::Path pointer;
        pointer.startNewSubPath(c);
        pointer.lineTo(c + dir * 60.0f);
        g.setColour(juce::Colour(0xff17120f));
        g.strokePath(pointer, juce::PathStrokeType(4.0f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::butt));

        // A light inlay where the pointer crosses the dark grip, so it reads at the rim too.
        g.setColour(juce::Colour(0xffe8dcc0));
        g.drawLine({c + dir * 49.0f, c + dir * 57.0f}, 1.6f);
    }

    // Centre boss in the label red.
    juce::ColourGradient boss(juce::Colour(0xff9a1c14), c.x - 1.5f, c.y - 2.0f,
                              juce::Colour(0xff3e0000), c.x + 6.0f, c.y + 6.0f, true);
    g.setGradientFill(boss);
    g.fillEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f, 0.8f);
    return image;
}
} // namespace

std::vector<quorbell::art::Picture> quorbell::art::drawPictures(const EmbeddedFonts& fonts)
{
    return {{"UI.png", paintBackground(fonts)},
            {"INPUT.png", paintKnob(1.25f * pi)},
            {"OUTPUT.png", paintKnob(0.75f * pi)}};
}
