#pragma once

#include <juce_core/juce_core.h>

// Tape hiss source: white noise through Kellet's refined pink-noise filter, scaled to stay
// within about +-1. Each generator is seeded randomly by the framework, so two generators give
// independent noise.
class PinkNoiseGenerator final
{
public:
    PinkNoiseGenerator() = default;

    // Clears the filter; the white-noise sequence carries on where it stood.
    void reset() noexcept;

    float nextSample() noexcept;

    // Public so that a caller can read or set its seed; the generator itself never reseeds it.
    juce::Random random;

private:
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f;
    float b6 = 0.0f; // the previous white value's delayed term

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PinkNoiseGenerator)
};
