/*
 * Reads both Liberation Sans faces once, from font data compiled into the binary, and hands them
 * out: either the face that matches a font's boldness, or a ready-made font with the given height
 * and kerning.
 */
#include "common/EmbeddedFonts.h"

#include <QuorbellFonts.h>

namespace quorbell
{
EmbeddedFonts::EmbeddedFonts()
    : regular(juce::Typeface::createSystemTypefaceFor(
          QuorbellFonts::LiberationSansRegular_ttf,
          (size_t)QuorbellFonts::LiberationSansRegular_ttfSize)),
      bold(juce::Typeface::createSystemTypefaceFor(
          QuorbellFonts::LiberationSansBold_ttf, (size_t)QuorbellFonts::LiberationSansBold_ttfSize))
{
}

juce::Typeface::Ptr EmbeddedFonts::faceFor(const juce::Font& font) const
{
    return font.isBold() ? bold : regular;
}

juce::Font EmbeddedFonts::font(bool isBold, float height, float extraKerning) const
{
    // Boldness comes from the chosen face itself, not from a style flag; height and kerning are
    // then set on the returned copy.
    return juce::Font(isBold ? bold : regular)
        .withHeight(height)
        .withExtraKerningFactor(extraKerning);
}
} // namespace quorbell
