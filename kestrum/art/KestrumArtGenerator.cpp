// Draws Kestrum's four pictures and writes them as PNG files:
//   UI.png                  800 x 500  background: panel, title band, captions, knob wells,
//                                      footer texts and a see-through window for the meter
//   Gain_Reduction_UI.png   800 x 500  overlay: the bezel framing the meter, nothing else
//   Knob_UI_Left.png        300 x 300  brushed knob face, pointer at 229 degrees
//   Knob_UI_Right.png       300 x 300  brushed knob face, pointer at 132 degrees
//
// Built and run by the kestrum_art target.
//
// The editor places the meter at (380, 145, 40, 200) and the knob centres at (235, 305) and
// (585, 305); the geometry below is matched to that layout and to the knob rotation constants.

#include "common/art/Pictures.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Shared by drawMeterSurround, cutMeterWindow and drawOverlay, so the see-through window, its
// plate and the bezel stay aligned if this rectangle changes.
const juce::Rectangle<int> meterBounds{380, 145, 40, 200};
// Index 0 is the input knob and 1 the output knob. drawBackground uses only x for the captions and
// the whole point for the wells.
const juce::Point<float> knobCentres[]{{235.0f, 305.0f}, {585.0f, 305.0f}};

// Pointer direction of the unrotated knob pictures, and the pointer's direction at the
// knob's minimum once the editor's rotation offsets are applied (clockwise from 12 o'clock).
constexpr float leftPointerDegrees = 229.0f;
constexpr float rightPointerDegrees = 132.0f;
constexpr float leftMinimumDegrees = 240.7f;
constexpr float rightMinimumDegrees = 209.5f;
// drawWell spreads its ticks and places the maximum label over this sweep. The left maximum, for
// example, sits at 240.7 + 288 = 528.7 degrees, which onCircle treats the same as 168.7.
constexpr float knobTravelDegrees = 288.0f;

using Fonts = quorbell::EmbeddedFonts;

// Reads the bytes as UTF-8, so the escaped multi-byte sequences in drawFooter become single
// non-ASCII characters instead of one character per byte.
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// Angles run clockwise from 12 o'clock and y grows downward, hence sin for x and minus cos for y.
// At radius 10 around (0, 0), 90 degrees gives (10, 0) and 180 degrees gives (0, 10).
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float degrees)
{
    const auto radians = juce::degreesToRadians(degrees);
    return {centre.x + radius * std::sin(radians), centre.y - radius * std::cos(radians)};
}

// Clamped cubic ease: 0 at or below edge0, 1 at or above edge1, 0.5 halfway. With edges 0 and 5, x
// = 2.5 gives 0.5 and x = 3 gives 0.648. The two edges must differ, or the division is by zero.
float smoothStep(float edge0, float edge1, float x)
{
    const auto t = juce::jlimit(0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Deterministic value noise: the pictures come out identical on every run.
struct Noise
{
    // Fills the table with size values in [-1, 1) from a seeded juce::Random. The same seed always
    // gives the same table, and size must be positive for at() to index it.
    explicit Noise(int seed, int size) : values((size_t)size)
    {
        juce::Random random(seed);
        for (auto& v : values)
            v = random.nextFloat() * 2.0f - 1.0f;
    }

    // Blends the two table values either side of position with the same cubic as smoothStep, so
    // position 2.5 lands halfway between values[2] and values[3]. The table wraps, so any
    // position, negative or beyond size, is valid.
    float at(float position) const
    {
        const auto n = (int)values.size();
        const auto i = (int)std::floor(position);
        const auto f = position - (float)i;
        // A plain % would give a negative index for negative i; the double modulo maps i = -1 with
        // n = 4096 to 4095.
        const auto a = values[(size_t)(((i % n) + n) % n)];
        const auto b = values[(size_t)((((i + 1) % n) + n) % n)];
        return a + (b - a) * f * f * (3.0f - 2.0f * f);
    }

    std::vector<float> values;
};

// Before the main pass, the same text is drawn one pixel lower in the engraving colour, so it
// reads as stamped into the panel. A transparent engraving colour skips that pass.
void drawSpacedText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                    juce::Rectangle<float> area, juce::Justification justification,
                    juce::Colour colour, juce::Colour engraving)
{
    g.setFont(font);
    if (!engraving.isTransparent())
    {
        g.setColour(engraving);
        g.drawText(text, area.translated(0.0f, 1.0f), justification, false);
    }
    g.setColour(colour);
    g.drawText(text, area, justification, false);
}

//==============================================================================
void drawPanel(juce::Graphics& g, juce::Rectangle<float> bounds)
{
    // Vertical base gradient over the full height; the sheen below is painted over it.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd9e1e8), 0.0f, 0.0f,
                                           juce::Colour(0xffb9c5cf), 0.0f, bounds.getBottom(),
                                           false));
    g.fillRect(bounds);

    // A faint diagonal sheen keeps the large flat area from looking synthetic.
    juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.16f), 0.0f, 0.0f,
                               juce::Colours::white.withAlpha(0.0f), bounds.getWidth() * 0.6f,
                               bounds.getHeight(), false);
    g.setGradientFill(sheen);
    g.fillRect(bounds);
}

// Each pixel is brightened or darkened by a random amount under 0.011 either way, from a fixed
// seed. drawBackground runs this between its two drawing blocks, so only the panel gets grain and
// the frame, screws and text drawn later do not.
void addPowderCoat(juce::Image& image)
{
    juce::Random random(7);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour(x, y);
            const auto grain = (random.nextFloat() - 0.5f) * 0.022f;
            data.setPixelColour(x, y, grain > 0 ? c.brighter(grain) : c.darker(-grain));
        }
}

// Four nested outlines, inset by 0, 2, 5 and 6 pixels, alternate dark and light to give the
// picture's edge a bevel.
void drawFrame(juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour(juce::Colour(0xff8794a1));
    g.drawRect(bounds, 2.0f);
    g.setColour(juce::Colour(0xffa9b5c0));
    g.drawRect(bounds.reduced(2.0f), 3.0f);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.drawRect(bounds.reduced(5.0f), 1.0f);
    g.setColour(juce::Colour(0xff9aa7b3));
    g.drawRect(bounds.reduced(6.0f), 1.0f);
}

// A 13-pixel head drawn over a light shadow one pixel lower. The slot runs 0.62 of the radius to
// each side of the centre, along slotDegrees and its opposite.
void drawScrew(juce::Graphics& g, juce::Point<float> centre, float slotDegrees)
{
    const auto radius = 6.5f;
    const auto area = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);

    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.fillEllipse(area.translated(0.0f, 1.0f).expanded(0.5f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4a525a), centre.x - 3.0f,
                                           centre.y - 4.0f, juce::Colour(0xff1b1f23),
                                           centre.x + 4.0f, centre.y + 5.0f, true));
    g.fillEllipse(area);
    g.setColour(juce::Colour(0xff0d0f11));
    g.drawEllipse(area, 0.8f);

    const auto a = onCircle(centre, radius * 0.62f, slotDegrees);
    const auto b = onCircle(centre, radius * 0.62f, slotDegrees + 180.0f);
    g.setColour(juce::Colour(0xff07080a));
    g.drawLine({a, b}, 1.8f);
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    g.drawLine({a.translated(0.0f, 1.0f), b.translated(0.0f, 1.0f)}, 0.7f);
}

void drawTitleBand(juce::Graphics& g, const Fonts& fonts)
{
    // The band spans y 30 to 85. The absolute text rectangles below are chosen to fall inside it.
    const juce::Rectangle<float> band(30.0f, 30.0f, 740.0f, 55.0f);

    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRoundedRectangle(band.translated(0.0f, 1.0f), 7.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2f3a45), 0.0f, band.getY(),
                                           juce::Colour(0xff161c22), 0.0f, band.getBottom(),
                                           false));
    g.fillRoundedRectangle(band, 7.0f);
    g.setColour(juce::Colour(0xff0b0e11));
    g.drawRoundedRectangle(band.reduced(0.5f), 7.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.drawHorizontalLine((int)band.getY() + 2, band.getX() + 8.0f, band.getRight() - 8.0f);

    // Accent: a short gain-reduction style ramp beside the name.
    const juce::Colour accentLow(0xff6495ed), accentHigh(0xff32cd32);
    for (int i = 0; i < 5; ++i)
    {
        // Bars grow 4 pixels per step, from 8 to 24 tall, sit 7 pixels apart from x = 52, and all
        // stand on y = 85 - 14 = 71.
        const auto h = 8.0f + 4.0f * (float)i;
        const juce::Rectangle<float> bar(52.0f + (float)i * 7.0f, band.getBottom() - 14.0f - h,
                                         4.0f, h);
        // Each bar's gradient runs from its own bottom to its own top, so every bar shows the full
        // low-to-high colour span whatever its height.
        g.setGradientFill(juce::ColourGradient(accentLow, 0.0f, bar.getBottom(), accentHigh, 0.0f,
                                               bar.getY(), false));
        g.fillRoundedRectangle(bar, 1.0f);
    }

    drawSpacedText(g, "KESTRUM", fonts.font(true, 31.0f, 0.16f), {100.0f, 30.0f, 300.0f, 36.0f},
                   juce::Justification::centredLeft, juce::Colour(0xffeef3f7),
                   juce::Colours::black.withAlpha(0.6f));
    drawSpacedText(g, "BRICK-WALL LIMITER", fonts.font(true, 11.0f, 0.32f),
                   {102.0f, 64.0f, 300.0f, 14.0f}, juce::Justification::centredLeft,
                   juce::Colour(0xff7fb4ec), juce::Colours::transparentBlack);

    drawSpacedText(g, "QUORBELL", fonts.font(true, 14.0f, 0.35f), {470.0f, 39.0f, 278.0f, 18.0f},
                   juce::Justification::centredRight, juce::Colour(0xffc4d0da),
                   juce::Colours::black.withAlpha(0.6f));
    drawSpacedText(g, "AUDIO INSTRUMENTS", fonts.font(false, 9.5f, 0.3f),
                   {470.0f, 61.0f, 278.0f, 13.0f}, juce::Justification::centredRight,
                   juce::Colour(0xff8a9aa8), juce::Colours::transparentBlack);
}

void drawCaption(juce::Graphics& g, const Fonts& fonts, const juce::String& text, float centreX)
{
    // The caption box is 220 wide and centred on centreX at y 152, above the well's scale, which
    // reaches up to y 219.
    const juce::Rectangle<float> area(centreX - 110.0f, 152.0f, 220.0f, 20.0f);
    const auto font = fonts.font(true, 13.5f, 0.28f);
    drawSpacedText(g, text, font, area, juce::Justification::centred, juce::Colour(0xff3a4652),
                   juce::Colours::white.withAlpha(0.75f));

    // Measured with the same font as drawn, so the rules start 10 pixels clear of the text and end
    // 34 pixels beyond its half-width.
    const auto textWidth = font.getStringWidthFloat(text);
    const auto y = area.getCentreY() + 0.5f;
    for (const auto side : {-1.0f, 1.0f})
    {
        const auto inner = centreX + side * (textWidth * 0.5f + 10.0f);
        const auto outer = centreX + side * (textWidth * 0.5f + 34.0f);
        g.setColour(juce::Colour(0xff7d8a97));
        // On the left side inner exceeds outer, so jmin and jmax order the ends before drawing.
        g.drawLine(juce::jmin(inner, outer), y, juce::jmax(inner, outer), y, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.7f));
        g.drawLine(juce::jmin(inner, outer), y + 1.0f, juce::jmax(inner, outer), y + 1.0f, 1.0f);
    }
}

void drawWell(juce::Graphics& g, const Fonts& fonts, juce::Point<float> centre,
              float minimumDegrees, const juce::String& minimumText,
              const juce::String& maximumText)
{
    // The rim sits at radius 74, ticks run from 79.5 out to 86 or 83, and labels are centred 22
    // pixels beyond the rim.
    const auto radius = 74.0f;
    const auto well = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);

    // Machined lip: dark above, catching light below, so the well reads as sunk into the panel.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff7b8793), centre.x, well.getY() - 4.0f,
                                           juce::Colours::white.withAlpha(0.9f), centre.x,
                                           well.getBottom() + 4.0f, false));
    g.fillEllipse(well.expanded(3.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff151a1f), centre.x, well.getY(),
                                           juce::Colour(0xff000000), centre.x, centre.y, true));
    g.fillEllipse(well);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff000000), centre.x, centre.y,
                                           juce::Colour(0xff0e1216), centre.x, well.getBottom(),
                                           true));
    g.fillEllipse(well.reduced(6.0f));

    // Scale: 31 ticks over the knob's travel, every fifth one longer.
    for (int i = 0; i <= 30; ++i)
    {
        // Step i = 0 lands on minimumDegrees and i = 30 on minimumDegrees + 288. Each step is 9.6
        // degrees, so major ticks fall every 48 degrees.
        const auto degrees = minimumDegrees + knobTravelDegrees * (float)i / 30.0f;
        const auto major = i % 5 == 0;
        const auto from = onCircle(centre, radius + 5.5f, degrees);
        const auto to = onCircle(centre, radius + (major ? 12.0f : 9.0f), degrees);
        g.setColour(major ? juce::Colour(0xff2f3a45) : juce::Colour(0xff6c7986));
        g.drawLine({from, to}, major ? 1.6f : 1.0f);
    }

    const auto font = fonts.font(true, 10.5f, 0.05f);
    const auto place = [&](const juce::String& text, float degrees)
    {
        const auto at = onCircle(centre, radius + 22.0f, degrees);
        drawSpacedText(g, text, font, juce::Rectangle<float>(40.0f, 14.0f).withCentre(at),
                       juce::Justification::centred, juce::Colour(0xff3a4652),
                       juce::Colours::white.withAlpha(0.7f));
    };
    // Both labels are offset 4 degrees outward from the end ticks, away from the scale's interior.
    place(minimumText, minimumDegrees - 4.0f);
    place(maximumText, minimumDegrees + knobTravelDegrees + 4.0f);
}

void drawMeterSurround(juce::Graphics& g, const Fonts& fonts)
{
    // A recessed strip the bezel sits in, with a small caption above it.
    const auto plate = meterBounds.toFloat().expanded(19.0f, 24.0f);
    g.setColour(juce::Colours::white.withAlpha(0.65f));
    g.fillRoundedRectangle(plate.translated(0.0f, 1.0f), 9.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff9eabb7), 0.0f, plate.getY(),
                                           juce::Colour(0xffc6d0d9), 0.0f, plate.getBottom(),
                                           false));
    g.fillRoundedRectangle(plate, 9.0f);
    g.setColour(juce::Colour(0xff7f8c98));
    g.drawRoundedRectangle(plate.reduced(0.5f), 9.0f, 1.0f);

    drawSpacedText(g, "GAIN REDUCTION", fonts.font(true, 9.5f, 0.22f),
                   {330.0f, 102.0f, 140.0f, 13.0f}, juce::Justification::centred,
                   juce::Colour(0xff3a4652), juce::Colours::white.withAlpha(0.75f));
}

void drawFooter(juce::Graphics& g, const Fonts& fonts)
{
    g.setColour(juce::Colour(0xff98a5b1));
    // A dark row at 414 and a light one at 415 form an engraved rule from x 60 to 740.
    g.drawHorizontalLine(414, 60.0f, 740.0f);
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.drawHorizontalLine(415, 60.0f, 740.0f);

    drawSpacedText(g,
                   utf8("0 dBFS CEILING   \xc2\xb7   16\xc3\x97 OVERSAMPLING   \xc2\xb7   "
                        "PROGRAMME-DEPENDENT RELEASE"),
                   fonts.font(true, 11.0f, 0.18f), {60.0f, 424.0f, 680.0f, 16.0f},
                   juce::Justification::centred, juce::Colour(0xff4a5765),
                   juce::Colours::white.withAlpha(0.7f));
    drawSpacedText(g,
                   utf8("Click the meter to clear its peak  \xc2\xb7  Double-click a knob "
                        "to return it to 0 dB"),
                   fonts.font(false, 11.0f, 0.03f), {60.0f, 446.0f, 680.0f, 16.0f},
                   juce::Justification::centred, juce::Colour(0xff66737f),
                   juce::Colours::white.withAlpha(0.5f));
}

// Fades the background out over the meter: fully transparent on the meter's rectangle, fully
// opaque from about five pixels outside it, with a smooth ramp between.
void cutMeterWindow(juce::Image& image)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    // The ramp reaches full opacity 5 pixels out, so looping over the meter plus 8 covers all
    // pixels it changes.
    const auto area = meterBounds.expanded(8);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // getRight() - 1 is the last column inside the meter, so pixels on the meter's own
            // edge get distance 0. For example, x = 377 with y inside gives dx = 3, dy = 0 and
            // opacity 0.648.
            const auto dx =
                (float)juce::jmax(0, meterBounds.getX() - x, x - (meterBounds.getRight() - 1));
            const auto dy =
                (float)juce::jmax(0, meterBounds.getY() - y, y - (meterBounds.getBottom() - 1));
            const auto opacity = smoothStep(0.0f, 5.0f, std::hypot(dx, dy));
            data.setPixelColour(x, y, data.getPixelColour(x, y).withMultipliedAlpha(opacity));
        }
}

// Each Graphics lives in its own block, so it ends before the following pixel pass. The window is
// cut last, so it clears every layer drawn over the meter.
juce::Image drawBackground(const Fonts& fonts)
{
    juce::Image image(juce::Image::ARGB, 800, 500, true);
    {
        juce::Graphics g(image);
        const auto bounds = image.getBounds().toFloat();
        drawPanel(g, bounds);
    }
    addPowderCoat(image);
    {
        juce::Graphics g(image);
        const auto bounds = image.getBounds().toFloat();
        drawFrame(g, bounds);
        drawScrew(g, {18.0f, 18.0f}, 35.0f);
        drawScrew(g, {782.0f, 18.0f}, 110.0f);
        drawScrew(g, {18.0f, 482.0f}, 160.0f);
        drawScrew(g, {782.0f, 482.0f}, 70.0f);
        drawTitleBand(g, fonts);
        drawCaption(g, fonts, "INPUT GAIN", knobCentres[0].x);
        drawCaption(g, fonts, "OUTPUT GAIN", knobCentres[1].x);
        // The left well is labelled 0 to +24 and the right -24 to 0, each starting at its own
        // minimum angle.
        drawWell(g, fonts, knobCentres[0], leftMinimumDegrees, "0", "+24");
        drawWell(g, fonts, knobCentres[1], rightMinimumDegrees, "-24", "0");
        drawMeterSurround(g, fonts);
        drawFooter(g, fonts);
    }
    cutMeterWindow(image);
    return image;
}

//==============================================================================
// The bezel: a near-black frame whose inner edge follows the meter's rectangle, with a faint
// shadow (at most 8/255) inside and outside it. Everything else stays fully transparent.
juce::Image drawOverlay()
{
    juce::Image image(juce::Image::ARGB, 800, 500, true);
    const auto hole = meterBounds.toFloat();
    const auto outer = hole.expanded(8.0f);

    {
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
        // Both shadows fade out within 21 pixels of the meter (8 for the frame plus 13 of ramp),
        // so the loop over the meter plus 22 covers them. Pixels under the frame stay at alpha 0
        // here, because the ring fill below covers them.
        const auto area = meterBounds.expanded(22);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // Tests use pixel centres, so a pixel counts as inside the hole only when its
                // centre is.
                const auto px = (float)x + 0.5f, py = (float)y + 0.5f;
                float alpha = 0.0f;
                if (hole.contains(px, py))
                {
                    const auto d = juce::jmin(px - hole.getX(), hole.getRight() - px,
                                              py - hole.getY(), hole.getBottom() - py);
                    // d is the distance to the hole's nearest edge. For example, d = 1 gives 8 *
                    // 0.75^2 = 4.5, stored as 4; from d = 4 on, alpha is 0.
                    alpha = 8.0f * juce::square(juce::jmax(0.0f, 1.0f - d / 4.0f));
                }
                else if (!outer.contains(px, py))
                {
                    const auto dx = juce::jmax(0.0f, outer.getX() - px, px - outer.getRight());
                    const auto dy = juce::jmax(0.0f, outer.getY() - py, py - outer.getBottom());
                    alpha =
                        8.0f * juce::square(juce::jmax(0.0f, 1.0f - std::hypot(dx, dy) / 13.0f));
                }
                data.setPixelColour(
                    x, y, juce::Colour::fromRGBA(0, 0, 0, (juce::uint8)std::floor(alpha)));
            }
    }

    juce::Graphics g(image);
    juce::Path ring;
    ring.addRoundedRectangle(outer, 5.0f);
    ring.addRectangle(hole);
    // Even-odd filling makes the inner rectangle a hole, so the ring paints only the frame and
    // leaves the shadow pixels inside the hole as they are.
    ring.setUsingNonZeroWinding(false);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff22282e), 0.0f, outer.getY(),
                                           juce::Colour(0xff08090b), 0.0f, outer.getBottom(),
                                           false));
    g.fillPath(ring);

    // Machined highlights along the top and left of the frame, a dark lip along its inner edge.
    g.setColour(juce::Colour(0xff3c454e));
    // The top highlight starts and ends 5 pixels in from the corners, matching the 5-pixel corner
    // rounding.
    g.fillRect(outer.getX() + 5.0f, outer.getY(), outer.getWidth() - 10.0f, 1.0f);
    g.setColour(juce::Colour(0xff2b3238));
    g.fillRect(outer.getX(), outer.getY() + 5.0f, 1.0f, outer.getHeight() - 10.0f);
    g.setColour(juce::Colour(0xff030405));
    // One pixel outside the hole, so the line lies on the frame's inner edge and leaves the meter
    // area itself untouched.
    g.drawRect(hole.expanded(1.0f), 1.0f);
    return image;
}

//==============================================================================
// A brushed, spun-aluminium knob face filling the centred 150 x 150 square of a 300 x 300
// picture, with a thin dark pointer at pointerDegrees clockwise from 12 o'clock.
juce::Image drawKnob(float pointerDegrees)
{
    juce::Image image(juce::Image::ARGB, 300, 300, true);
    const juce::Point<float> centre(150.0f, 150.0f);
    // The shadow ends at radius 74.5, inside the 75-pixel half-width of the square the loop
    // covers, so nothing is cut off at its edges.
    const auto faceRadius = 61.0f, skirtRadius = 67.5f, shadowRadius = 74.5f;
    const auto pointerTip = onCircle(centre, 55.0f, pointerDegrees);
    const auto pointerBase = onCircle(centre, 4.0f, pointerDegrees);
    const juce::Line<float> pointer(pointerBase, pointerTip);
    const juce::Point<float> lightFrom(-0.70710678f, -0.70710678f);

    // Fixed seeds make every run identical. rings and fineRings are sampled along the radius, and
    // grain along the angle.
    const Noise rings(11, 4096), fineRings(23, 4096), grain(31, 8192);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);

    for (int y = 75; y < 225; ++y)
        for (int x = 75; x < 225; ++x)
        {
            const juce::Point<float> p((float)x + 0.5f, (float)y + 0.5f);
            const auto offset = p - centre;
            const auto r = offset.getDistanceFromOrigin();
            // atan2(x, -y) measures clockwise from 12 o'clock like onCircle does: directly above
            // the centre gives 0, directly right gives pi/2.
            const auto theta = std::atan2(offset.x, -offset.y);

            // Spun top: concentric brushing catches the light in two opposite wedges.
            auto top = 0.66f + 0.15f * std::cos(2.0f * (theta + pi * 0.25f)) +
                       0.035f * rings.at(r * 2.7f) + 0.022f * fineRings.at(r * 9.0f) +
                       0.012f * grain.at((theta + pi) * 900.0f) -
                       0.06f * juce::square(r / faceRadius);
            // A shallow dimple in the centre, darkest at 0.07 below the top at r = 0 and gone by r
            // = 7.
            if (r < 7.0f)
                top -= 0.07f * (1.0f - r / 7.0f);

            // Skirt: a bevel lit from the upper left.
            const auto outward = r > 0.0f ? offset / r : juce::Point<float>();
            // The dot product with the upper-left light direction: 1 on the upper-left of the
            // skirt, -1 on the lower-right.
            const auto facing = outward.x * lightFrom.x + outward.y * lightFrom.y;
            // 0 at the face's edge and 1 at the skirt's edge; the bevel darkens slightly outward.
            const auto skirtT = (r - faceRadius) / (skirtRadius - faceRadius);
            auto skirt =
                0.50f + 0.30f * facing - 0.12f * skirtT + 0.015f * grain.at(theta * 400.0f);

            // 1 up to r = 60.5 and 0 from r = 61.5, so the top and skirt blend across one pixel.
            // The skirt's value inside the face has no effect.
            const auto topWeight = juce::jlimit(0.0f, 1.0f, faceRadius + 0.5f - r);
            auto level = top * topWeight + skirt * (1.0f - topWeight);
            level -= 0.22f * juce::jmax(0.0f, 1.0f - std::abs(r - faceRadius) / 1.2f); // groove

            const auto closest = pointer.findNearestPointTo(p);
            // Full coverage within 0.9 pixels of the pointer segment, falling to none at 1.9.
            // Covered pixels are pulled toward a fixed dark level of 0.09.
            const auto pointerCoverage =
                juce::jlimit(0.0f, 1.0f, 1.9f - p.getDistanceFrom(closest));
            level = level * (1.0f - pointerCoverage) + 0.09f * pointerCoverage;

            level = juce::jlimit(0.0f, 1.0f, level);
            // 1 up to r = 67 and 0 from r = 68. The shadow is 0.55 until r = 66.5, then eases to 0
            // at 74.5.
            const auto faceAlpha = juce::jlimit(0.0f, 1.0f, skirtRadius + 0.5f - r);
            const auto shadowAlpha =
                0.55f * (1.0f - smoothStep(skirtRadius - 1.0f, shadowRadius, r));

            // Face over its shadow, in straight (non-premultiplied) colour.
            const auto alpha = faceAlpha + shadowAlpha * (1.0f - faceAlpha);
            // Pixels with no face and no shadow stay transparent as the image was created, which
            // also keeps the division below from dividing by zero.
            if (alpha <= 0.0f)
                continue;
            // Divides out the combined alpha so the shadow contributes black. For example,
            // faceAlpha 0.5 over shadowAlpha 0.55 gives alpha 0.775 and value = level * 0.645.
            const auto value = level * faceAlpha / alpha;
            // Red is scaled by 0.985 and blue by 1.03, each clamped, for a slight cool tint.
            const auto colour = juce::Colour::fromFloatRGBA(
                juce::jlimit(0.0f, 1.0f, value * 0.985f), juce::jlimit(0.0f, 1.0f, value),
                juce::jlimit(0.0f, 1.0f, value * 1.03f), alpha);
            data.setPixelColour(x, y, colour);
        }
    return image;
}
} // namespace

std::vector<quorbell::art::Picture> quorbell::art::drawPictures(const EmbeddedFonts& fonts)
{
    // Each picture is drawn independently; the file names pair each image with the name it is
    // written under.
    return {{"UI.png", drawBackground(fonts)},
            {"Gain_Reduction_UI.png", drawOverlay()},
            {"Knob_UI_Left.png", drawKnob(leftPointerDegrees)},
            {"Knob_UI_Right.png", drawKnob(rightPointerDegrees)}};
}
