/*
 * Draws Kestrum's knobs and value labels. Non-italic fonts named as the default sans serif or
 * "Liberation Sans" are answered from the embedded faces, and labels are drawn two units taller
 * and bold. Any component in the shared set of held knobs gets no cursor. drawRotarySlider picks a
 * picture by slider name and turns it about the knob's centre. On an unscaled display it draws a
 * cached copy, turned in window coordinates and cut to its opaque pixels, which turned() rebuilds
 * only when the angle, the knob area or the slider's place in the window changes.
 */
#include "kestrum/CustomKnobLookAndFeel.h"

#include "kestrum/CursorHidingSlider.h"

#include <KestrumBinaryData.h>

// Smallest rectangle holding every pixel with nonzero alpha. For example, ink only at (3,4) and
// (5,6) gives left 3, top 4, right 6, bottom 7: a 3 by 3 area at (3,4).
juce::Rectangle<int> inkBounds(const juce::Image& picture)
{
    if (!picture.isValid())
        return {};

    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::readOnly);
    auto left = pixels.width, top = pixels.height, right = 0, bottom = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x + 1);
                top = juce::jmin(top, y);
                bottom = juce::jmax(bottom, y + 1);
            }
    // Any inked pixel sets right to at least 1, so 0 here means a fully transparent picture, which
    // gives an empty rectangle.
    if (right == 0)
        return {};
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

namespace
{
bool answersFromEmbeddedFace(const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    return !font.isItalic() &&
           (name == juce::Font::getDefaultSansSerifFontName() || name == "Liberation Sans");
}
} // namespace

CustomKnobLookAndFeel::CustomKnobLookAndFeel() = default;

juce::Typeface::Ptr CustomKnobLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (answersFromEmbeddedFace(font))
        return embeddedFonts->faceFor(font);
    return juce::LookAndFeel_V4::getTypefaceForFont(font);
}

juce::Font CustomKnobLookAndFeel::withEmbeddedTypeface(const juce::Font& font)
{
    if (!answersFromEmbeddedFace(font))
        return font;

    // A font built from a typeface does not carry the requested font's height or styling, so the
    // height, horizontal scale, kerning and underline are copied back onto it.
    auto embedded = juce::Font(getTypefaceForFont(font)).withHeight(font.getHeight());
    embedded.setHorizontalScale(font.getHorizontalScale());
    embedded.setExtraKerningFactor(font.getExtraKerningFactor());
    embedded.setUnderline(font.isUnderlined());
    return embedded;
}

juce::MouseCursor CustomKnobLookAndFeel::getMouseCursorFor(juce::Component& component)
{
    if (cursorHiddenComponents.count(&component) != 0)
        return juce::MouseCursor::NoCursor;
    return juce::LookAndFeel_V4::getMouseCursorFor(component);
}

juce::Font CustomKnobLookAndFeel::labelFontFor(juce::Label& label)
{
    auto font = label.getFont();
    // The label's own font is enlarged by two units and made bold before the embedded face is
    // substituted.
    font.setHeight(font.getHeight() + 2.0f);
    font.setBold(true);
    return withEmbeddedTypeface(font);
}

void CustomKnobLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));

    if (!label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = labelFontFor(label);

        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);

        const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // A value that rounds to negative zero is shown without its sign.
        const auto text = label.getText().replace("-0.0", "0.0");

        // Allows as many lines as whole font heights fit in the text area, but at least one. For
        // example, a 20 pixel area with a 16 unit font gives one line.
        g.drawFittedText(text, textArea, label.getJustificationType(),
                         juce::jmax(1, (int)((float)textArea.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());

        g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }

    g.drawRect(label.getLocalBounds());
}

void CustomKnobLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float, float,
                                             juce::Slider& slider)
{
    const auto& name = slider.getName();
    const auto isInput = name == "inputGain";
    // Only the two gain knobs are drawn. A slider with any other name draws nothing.
    if (!isInput && name != "outputGain")
        return;

    const auto image =
        isInput ? juce::ImageCache::getFromMemory(KestrumBinaryData::Knob_UI_Left_png,
                                                  KestrumBinaryData::Knob_UI_Left_pngSize)
                : juce::ImageCache::getFromMemory(KestrumBinaryData::Knob_UI_Right_png,
                                                  KestrumBinaryData::Knob_UI_Right_pngSize);
    if (!image.isValid())
        return;

    // The offsets turn each picture's painted pointer onto the knob's travel: from about
    // 8 o'clock (input) or 7 o'clock (output), 288 degrees clockwise. The constants are the
    // single-precision 1.2 pi and (2.8 - 1.2) pi.
    const auto offset = isInput ? 9.0f : -8.7f;
    // Position 0 to 1 maps to 1.2π to 2.8π radians, plus the picture's offset. For example, 0.5
    // gives 2π before the offset.
    const auto angle = sliderPosProportional * 5.0265474f + 3.7699115f + offset;

    // Centres the picture on the origin, turns it, then moves it to the middle of the knob area.
    const auto transform = juce::AffineTransform::translation(-(float)image.getWidth() * 0.5f,
                                                              -(float)image.getHeight() * 0.5f)
                               .rotated(angle)
                               .translated((float)(x + width / 2), (float)(y + height / 2));

    // A picture kept in logical pixels would be blurred by the resampling on a scaled display.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.drawImageTransformed(image, transform, false);
        return;
    }

    // Each knob has its own cache, so the two pictures never evict each other.
    const auto& knob = turned(isInput ? turnedInput : turnedOutput, image, transform, angle,
                              {x, y, width, height}, slider);
    g.drawImageAt(knob.picture, knob.pictureArea.getX(), knob.pictureArea.getY());
}

// The picture is turned in the coordinates of the window the slider is painted in, over the
// slider's bounds there: exactly the pixel positions and spans that painting the whole window
// would resample. Turned anywhere else, the renderer's rounding moves some pixels by one step.
const CustomKnobLookAndFeel::TurnedKnob&
CustomKnobLookAndFeel::turned(TurnedKnob& knob, const juce::Image& image,
                              const juce::AffineTransform& transform, float angle,
                              juce::Rectangle<int> knobArea, juce::Slider& slider)
{
    // The slider's top-left corner in the coordinates of its top-level component.
    const auto origin = slider.getTopLevelComponent()->getLocalPoint(&slider, juce::Point<int>());
    const auto windowBounds = slider.getLocalBounds() + origin;
    // Compared exactly: a different float angle, area or window position rebuilds the picture.
    if (knob.angle == angle && knob.knobArea == knobArea && knob.windowBounds == windowBounds)
        return knob;

    knob.angle = angle;
    knob.knobArea = knobArea;
    knob.windowBounds = windowBounds;

    const auto placed = transform.translated((float)origin.x, (float)origin.y);
    // Only the part of the turned picture that falls inside the slider's window bounds is
    // rendered.
    const auto area = windowBounds.getIntersection(
        image.getBounds().toFloat().transformedBy(placed).getSmallestIntegerContainer());
    // Converted back to slider coordinates, which is where paint draws it.
    knob.pictureArea = area - origin;
    if (area.isEmpty())
    {
        knob.picture = {};
        return knob;
    }

    // Only the area is ever read: the rest of the window-sized image needs no clearing.
    juce::Image window(juce::Image::ARGB, area.getRight(), area.getBottom(), false);
    window.clear(area);
    {
        juce::Graphics g(window);
        // Clips to the slider's bounds, as painting the whole window would.
        g.reduceClipRegion(windowBounds);
        g.drawImageTransformed(image, placed, false);
    }

    // Blending the picture's transparent border would change nothing: only its ink is kept.
    const auto turnedPicture = window.getClippedImage(area);
    const auto ink = inkBounds(turnedPicture);
    // The ink's offset within the area is added to the area's place in slider coordinates.
    knob.pictureArea = ink + knob.pictureArea.getPosition();
    // The copy keeps only the ink pixels and does not share the window-sized image.
    knob.picture = turnedPicture.getClippedImage(ink).createCopy();
    return knob;
}

// The value box's own font (used while the text is typed) comes from the embedded face too.
juce::Label* CustomKnobLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    label->setFont(withEmbeddedTypeface(label->getFont()));
    return label;
}

juce::Slider::SliderLayout CustomKnobLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V4::getSliderLayout(slider);
    // Raises the value box by one pixel from the base layout.
    layout.textBoxBounds.setY(layout.textBoxBounds.getY() - 1);
    return layout;
}
