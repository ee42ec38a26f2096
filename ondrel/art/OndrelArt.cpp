// Paints Ondrel's window art and writes it as PNG files:
//   UI.png                  800 x 400, opaque background
//   Knob1.png .. Knob4.png  300 x 300, the knob disc (120 px) centred on a transparent canvas
//
// Built and run by the ondrel_art target. The editor draws the knobs at natural size centred on its
// 120 x 120 sliders at y = 200 and x = 124, 308, 492, 676, and its value texts at y 265 to 290;
// the background is laid out around those places.

#include "common/art/Pictures.h"

#include <array>

namespace
{
constexpr int uiWidth = 800;
constexpr int uiHeight = 400;
constexpr std::array<float, 4> bandCentres{124.0f, 308.0f, 492.0f, 676.0f};
constexpr float knobCentreY = 200.0f;
constexpr float knobRadius = 60.0f;

// The knob turns from 1.2 pi (-9 dB) to 2.8 pi (+9 dB), clockwise from 12 o'clock.
constexpr float scaleStartAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float scaleEndAngle = juce::MathConstants<float>::pi * 2.8f;

const juce::Colour fieldColour{0xff634673};
const juce::Colour inkLight{0xffeee6f4};
const juce::Colour inkSoft{0xffc9b6d6};
const juce::Colour inkDim{0xff9f86b0};

using Typefaces = quorbell::EmbeddedFonts;

// Letter-spaced text leaves the spacing of its last letter hanging to the right; centre the
// glyphs, not the advance.
void drawCentredText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                     juce::Point<float> centre, juce::Colour colour, juce::Colour shadow)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox(0, -1, true);
    glyphs.moveRangeOfGlyphs(0, -1, centre.x - box.getCentreX(), centre.y - box.getCentreY());

    if (!shadow.isTransparent())
    {
        juce::Path outline;
        glyphs.createPath(outline);
        juce::DropShadow(shadow, 3, {0, 1}).drawForPath(g, outline);
    }

    g.setColour(colour);
    glyphs.draw(g);
}

void paintField(juce::Graphics& g)
{
    const auto bounds = juce::Rectangle<float>(0, 0, uiWidth, uiHeight);

    g.setGradientFill(juce::ColourGradient::vertical(fieldColour.brighter(0.12f), 0.0f,
                                                     fieldColour.darker(0.18f), uiHeight));
    g.fillRect(bounds);

    // A broad soft light from above the title, and darker corners.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.10f), 400.0f, 40.0f,
                                           juce::Colours::transparentWhite, 400.0f, 330.0f, true));
    g.fillRect(bounds);
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 400.0f, 200.0f,
                                           juce::Colours::black.withAlpha(0.30f), -40.0f, -60.0f,
                                           true));
    g.fillRect(bounds);
}

void paintScrew(juce::Graphics& g, juce::Point<float> centre, float slotAngle)
{
    const auto head = juce::Rectangle<float>(11.0f, 11.0f).withCentre(centre);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(head.translated(0.0f, 1.0f).expanded(1.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd9d2df), head.getX(), head.getY(),
                                           juce::Colour(0xff6d6475), head.getRight(),
                                           head.getBottom(), false));
    g.fillEllipse(head);

    juce::Path slot;
    slot.addLineSegment({centre.translated(-4.0f, 0.0f), centre.translated(4.0f, 0.0f)}, 1.6f);
    slot.applyTransform(juce::AffineTransform::rotation(slotAngle, centre.x, centre.y));
    g.setColour(juce::Colour(0xff3a3240));
    g.fillPath(slot);
}

void paintFrame(juce::Graphics& g)
{
    const auto bounds = juce::Rectangle<float>(0, 0, uiWidth, uiHeight);

    // A dark rim, a raised lip and an engraved line just inside it.
    g.setColour(juce::Colour(0xff2a1c33));
    g.drawRect(bounds, 2.0f);

    const auto lip = bounds.reduced(5.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawRoundedRectangle(lip.translated(0.0f, 1.0f), 9.0f, 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.drawRoundedRectangle(lip, 9.0f, 1.2f);

    const auto groove = bounds.reduced(24.0f);
    g.setColour(juce::Colours::black.withAlpha(0.28f));
    g.drawRoundedRectangle(groove, 6.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.09f));
    g.drawRoundedRectangle(groove.translated(0.0f, 1.0f), 6.0f, 1.0f);

    paintScrew(g, {15.0f, 15.0f}, 0.6f);
    paintScrew(g, {785.0f, 15.0f}, 2.1f);
    paintScrew(g, {15.0f, 385.0f}, 1.2f);
    paintScrew(g, {785.0f, 385.0f}, 0.2f);
}

void paintTitle(juce::Graphics& g, const Typefaces& type)
{
    drawCentredText(g, "ONDREL", type.font(true, 56.0f, 0.14f), {406.0f, 58.0f}, inkLight,
                    juce::Colours::black.withAlpha(0.55f));

    // Subtitle with hairlines running out to the sides.
    const auto subtitleFont = type.font(false, 11.0f, 0.42f);
    drawCentredText(g, "FOUR-BAND EQUALISER", subtitleFont, {406.0f, 92.0f}, inkSoft, {});

    g.setColour(inkDim.withAlpha(0.7f));
    g.fillRect(juce::Rectangle<float>(284.0f, 91.5f, 44.0f, 1.0f));
    g.fillRect(juce::Rectangle<float>(484.0f, 91.5f, 44.0f, 1.0f));
}

void paintWell(juce::Graphics& g, float centreX)
{
    const auto knob = juce::Point<float>(centreX, knobCentreY);

    // The recess is centred a little below the knob, so only its lower crescent shows around it.
    const auto recess =
        juce::Rectangle<float>(126.0f, 126.0f).withCentre(knob.translated(0.0f, 7.0f));

    // Lit lower lip of the recess.
    g.setColour(juce::Colours::white.withAlpha(0.24f));
    g.fillEllipse(recess.translated(0.0f, 2.0f).expanded(1.5f));
    g.setColour(juce::Colours::black.withAlpha(0.30f));
    g.fillEllipse(recess.translated(0.0f, -1.0f).expanded(1.0f));

    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff140d19), recess.getY(),
                                                     juce::Colour(0xff3a2946), recess.getBottom()));
    g.fillEllipse(recess);

    // Shadow the knob throws into the recess.
    juce::Path disc;
    disc.addEllipse(juce::Rectangle<float>(2.0f * knobRadius, 2.0f * knobRadius)
                        .withCentre(knob.translated(0.0f, 5.0f)));
    juce::DropShadow(juce::Colours::black.withAlpha(0.85f), 8, {}).drawForPath(g, disc);

    // A highlight along the recess's lower rim, where the value text sits, and a soft shadow
    // beneath it.
    juce::Path lowerRim;
    lowerRim.addCentredArc(recess.getCentreX(), recess.getCentreY(), 60.0f, 60.0f, 0.0f,
                           juce::MathConstants<float>::pi * 0.62f,
                           juce::MathConstants<float>::pi * 1.38f, true);
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.strokePath(lowerRim, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));

    juce::Path underside;
    underside.addEllipse(juce::Rectangle<float>(120.0f, 18.0f).withCentre({centreX, 272.0f}));
    juce::DropShadow(juce::Colours::black.withAlpha(0.35f), 7, {}).drawForPath(g, underside);
}

void paintScale(juce::Graphics& g, const Typefaces& type, float centreX)
{
    const auto knob = juce::Point<float>(centreX, knobCentreY);

    // A tick every 3 dB, longer at the ends; the top of the dial (0 dB) is the knob's own mark.
    for (int step = 0; step <= 6; ++step)
    {
        if (step == 3)
            continue;

        const auto angle = scaleStartAngle + (scaleEndAngle - scaleStartAngle) * (float)step / 6.0f;
        const auto outer = step == 0 || step == 6 ? 75.0f : 72.0f;
        juce::Path tick;
        tick.addLineSegment({knob.getPointOnCircumference(67.0f, angle),
                             knob.getPointOnCircumference(outer, angle)},
                            1.5f);
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillPath(tick, juce::AffineTransform::translation(0.0f, 1.0f));
        g.setColour(inkSoft);
        g.fillPath(tick);
    }

    const auto numberFont = type.font(true, 10.0f);
    drawCentredText(g, "-9", numberFont, knob.getPointOnCircumference(84.0f, scaleStartAngle),
                    inkDim, {});
    drawCentredText(g, "+9", numberFont, knob.getPointOnCircumference(84.0f, scaleEndAngle), inkDim,
                    {});

    // A small arrow above the dial marks 0 dB.
    juce::Path zeroMark;
    zeroMark.addTriangle(centreX - 3.5f, 135.0f, centreX + 3.5f, 135.0f, centreX, 139.0f);
    g.setColour(inkSoft);
    g.fillPath(zeroMark);
}

void paintCaptions(juce::Graphics& g, const Typefaces& type)
{
    const std::array<const char*, 4> names{"LOW", "LOW-MID", "HIGH-MID", "HIGH"};
    const std::array<const char*, 4> details{"SHELF 100 Hz", "PEAK 500 Hz", "PEAK 3.5 kHz",
                                             "SHELF 9 kHz"};

    for (size_t band = 0; band < bandCentres.size(); ++band)
    {
        drawCentredText(g, names[band], type.font(true, 16.0f, 0.12f), {bandCentres[band], 114.0f},
                        inkLight, juce::Colours::black.withAlpha(0.5f));
        drawCentredText(g, details[band], type.font(false, 9.5f, 0.16f),
                        {bandCentres[band], 128.0f}, inkDim, {});
    }
}

void paintLegend(juce::Graphics& g, const Typefaces& type)
{
    // An engraved plate across the lower middle.
    const auto plate = juce::Rectangle<float>(159.0f, 298.0f, 484.0f, 46.0f);
    g.setColour(juce::Colours::white.withAlpha(0.13f));
    g.fillRoundedRectangle(plate.translated(0.0f, 1.0f), 8.0f);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff3c2a48), plate.getY(),
                                                     juce::Colour(0xff4d3759), plate.getBottom()));
    g.fillRoundedRectangle(plate, 8.0f);

    juce::Path inner;
    inner.addRoundedRectangle(plate, 8.0f);
    g.saveState();
    g.reduceClipRegion(inner);
    juce::Path topEdge;
    topEdge.addRectangle(plate.withHeight(4.0f).translated(0.0f, -4.0f));
    juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 6, {0, 1}).drawForPath(g, topEdge);
    g.restoreState();

    drawCentredText(g, "PRECISION  STUDIO  EQUALISATION", type.font(true, 15.0f, 0.2f),
                    plate.getCentre().translated(0.0f, -7.0f), inkLight,
                    juce::Colours::black.withAlpha(0.6f));
    drawCentredText(g,
                    juce::String(juce::CharPointer_UTF8(
                        "-9 dB TO +9 dB PER BAND  \xc2\xb7  FIXED FREQUENCIES")),
                    type.font(false, 9.5f, 0.22f), plate.getCentre().translated(0.0f, 11.0f),
                    inkDim, {});
}

void paintCredit(juce::Graphics& g, const Typefaces& type)
{
    const auto centre = juce::Point<float>(407.0f, 365.0f);
    const auto font = type.font(true, 12.0f, 0.3f);
    const juce::String text("QUORBELL");

    // A small ring mark ahead of the name.
    const auto textWidth = font.getStringWidthFloat(text) - font.getHeight() * 0.3f;
    const auto mark = juce::Rectangle<float>(11.0f, 11.0f)
                          .withCentre({centre.x - textWidth * 0.5f - 6.0f, centre.y});
    g.setColour(inkSoft);
    g.drawEllipse(mark.reduced(0.75f), 1.5f);
    g.fillEllipse(mark.reduced(3.75f));

    drawCentredText(g, text, font, centre.translated(8.0f, 0.0f), inkSoft, {});
    drawCentredText(g, "by", type.font(false, 10.0f), {mark.getX() - 12.0f, centre.y + 0.5f},
                    inkDim, {});
}

// A faint even grain, like a powder-coated panel. Opaque pixels stay opaque.
void addGrain(juce::Image& image)
{
    juce::Random random(0x0d4e1);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour(x, y);
            const auto amount = (random.nextFloat() - 0.5f) * 0.05f;
            pixels.setPixelColour(x, y,
                                  amount > 0.0f ? colour.brighter(amount) : colour.darker(-amount));
        }
}

juce::Image paintBackground(const Typefaces& type)
{
    juce::Image image(juce::Image::ARGB, uiWidth, uiHeight, true);
    juce::Graphics g(image);

    paintField(g);
    addGrain(image);
    paintFrame(g);
    paintTitle(g, type);
    paintCaptions(g, type);

    for (const auto centreX : bandCentres)
    {
        paintWell(g, centreX);
        paintScale(g, type, centreX);
    }

    paintLegend(g, type);
    paintCredit(g, type);
    return image;
}

// Everything here is rotationally symmetric apart from the indicator and the knurling, because
// the editor turns the whole picture: lighting painted into it would turn with the knob.
juce::Image paintKnob()
{
    constexpr int canvas = 300;
    const auto centre = juce::Point<float>(canvas * 0.5f, canvas * 0.5f);
    const auto circle = [centre](float radius)
    { return juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre); };

    juce::Image image(juce::Image::ARGB, canvas, canvas, true);
    juce::Graphics g(image);

    juce::Path disc;
    disc.addEllipse(circle(knobRadius));
    g.reduceClipRegion(disc);

    // Knurled skirt.
    g.setColour(juce::Colour(0xff4b4452));
    g.fillEllipse(circle(knobRadius));
    constexpr int ridges = 60;
    for (int i = 0; i < ridges; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float)i / (float)ridges;
        juce::Path ridge;
        ridge.addLineSegment({centre.getPointOnCircumference(50.0f, angle),
                              centre.getPointOnCircumference(61.0f, angle)},
                             2.2f);
        g.setColour(juce::Colour(0xff8a8292));
        g.fillPath(ridge);
    }
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, centre.x, centre.y,
                                           juce::Colours::black.withAlpha(0.45f), centre.x,
                                           centre.y - knobRadius, true));
    g.fillEllipse(circle(knobRadius));

    // Chamfer between skirt and cap.
    g.setColour(juce::Colour(0xff2b2630));
    g.fillEllipse(circle(50.5f));
    g.setColour(juce::Colour(0xffe4dfe9));
    g.fillEllipse(circle(49.0f));

    // Machined cap: fine concentric rings over a soft dome.
    juce::ColourGradient dome(juce::Colour(0xfff1eef4), centre.x, centre.y,
                              juce::Colour(0xffa59cae), centre.x, centre.y - 47.0f, true);
    dome.addColour(0.7, juce::Colour(0xffd2ccd8));
    g.setGradientFill(dome);
    g.fillEllipse(circle(47.5f));
    for (int ring = 0; ring < 29; ++ring)
    {
        g.setColour(ring % 2 == 0 ? juce::Colours::white.withAlpha(0.10f)
                                  : juce::Colours::black.withAlpha(0.05f));
        g.drawEllipse(circle(4.0f + 1.5f * (float)ring), 0.6f);
    }

    // Indicator: a dark line from the centre to the rim, pointing up, laid in a light inlay
    // where it crosses the dark knurling so that it reads all the way out.
    juce::Path inlay;
    inlay.addLineSegment({centre.translated(0.0f, -48.0f), centre.translated(0.0f, -knobRadius)},
                         9.0f);
    g.setColour(juce::Colour(0xffd9d3df));
    g.fillPath(inlay);

    juce::Path indicator;
    indicator.addLineSegment({centre, centre.translated(0.0f, -knobRadius)}, 4.5f);
    g.setColour(juce::Colour(0xff1a1320));
    g.fillPath(indicator);
    g.fillEllipse(circle(4.0f));

    return image;
}
} // namespace

std::vector<quorbell::art::Picture> quorbell::art::drawPictures(const EmbeddedFonts& fonts)
{
    const auto knob = paintKnob();
    return {{"UI.png", paintBackground(fonts)},
            {"Knob1.png", knob},
            {"Knob2.png", knob},
            {"Knob3.png", knob},
            {"Knob4.png", knob}};
}
