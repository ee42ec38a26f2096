/*
 * Nothing is drawn until setKnobImage gives a valid image. drawRotarySlider maps the slider's
 * proportion linearly between the start and end angles, then fits the image into the largest
 * square centred in the bounds and rotates it by that angle about the centre.
 */
#include "sorvane/ImageKnobLookAndFeel.h"

void ImageKnobLookAndFeel::setKnobImage(juce::Image image)
{
    knobImage = std::move(image);
}

void ImageKnobLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider&)
{
    if (!knobImage.isValid())
        return;

    const float angle =
        rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const int size = juce::jmin(width, height);
    const int centreX = x + width / 2;
    const int centreY = y + height / 2;

    // Restores g when this call ends, so the rotation does not reach drawing done after it.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::rotation(angle, (float)centreX, (float)centreY));
    g.drawImageWithin(knobImage, centreX - size / 2, centreY - size / 2, size, size,
                      juce::RectanglePlacement(juce::RectanglePlacement::centred |
                                               juce::RectanglePlacement::fillDestination),
                      false);
}
