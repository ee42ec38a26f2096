#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quorbell
{
// Liberation Sans, regular and bold (common/fonts, SIL Open Font License), compiled into every
// plug-in so that its texts look the same whatever fonts the machine has.
//
// Windows hold the faces through a juce::SharedResourcePointer<EmbeddedFonts>: they are read when
// the first window opens and let go when the last one closes, long before the framework shuts
// down and its leak detector counts the glyphs a face has drawn.
class EmbeddedFonts final
{
public:
    EmbeddedFonts();

    // The bold face for a bold font, the regular face for any other.
    juce::Typeface::Ptr faceFor(const juce::Font& font) const;

    // A font set in one of the faces.
    juce::Font font(bool isBold, float height, float extraKerning = 0.0f) const;

    const juce::Typeface::Ptr regular;
    const juce::Typeface::Ptr bold;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EmbeddedFonts)
};
} // namespace quorbell
