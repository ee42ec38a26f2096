#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace quorbell
{
// The range of a gain parameter: linear from `start` to `end` dB in steps of 0.01 dB.
//
// A host can hand over a normalised value that is not a number, and the framework's range limits
// let it through. A gain parameter holding it would turn the audio into NaNs and be saved as
// "nan", so that a reloaded project no longer sounds the same. Here such a value means 0 dB: the
// parameter then holds 0 dB, and the audio, the knobs and the saved state all follow it.
inline juce::NormalisableRange<float> decibelRange(float start, float end)
{
    const auto fromZeroToOne = [](float rangeStart, float rangeEnd, float proportion)
    {
        if (std::isnan(proportion))
            return 0.0f;

        return rangeStart + (rangeEnd - rangeStart) * proportion;
    };

    juce::NormalisableRange<float> range(start, end, fromZeroToOne, {});
    range.interval = 0.01f;
    return range;
}
} // namespace quorbell
