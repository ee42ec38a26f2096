#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One channel's equaliser: low shelf 100 Hz, peaks at 500 Hz and 3500 Hz, high shelf 9000 Hz, as
// four second-order sections in a row. Each section is juce::dsp::IIR::Filter<float> to the bit:
// transposed direct form II, the same float operations in the same order, its two state values
// snapped to zero at the end of every block. The sections are written out here because JUCE's
// filter runs one section of one channel over the whole block, and each sample then waits for the
// one before it; running both channels' chains sample by sample lets those waits overlap.
class FilterChain final
{
public:
    static constexpr int numSections = 4;

    // A section's coefficients divided by a0, as JUCE's coefficient objects hold them.
    struct Coefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
    };

    using SectionCoefficients = std::array<Coefficients, numSections>;

    FilterChain() = default;

    // The coefficients in chain order; the state runs on, as when a JUCE filter's coefficient
    // object is assigned new values of the same order.
    void setCoefficients(const SectionCoefficients& newCoefficients);
    void reset();
    void process(float* samples, int numSamples);
    static void processPair(FilterChain& left, FilterChain& right, float* leftSamples,
                            float* rightSamples, int numSamples);

private:
    struct State
    {
        float lv1 = 0.0f;
        float lv2 = 0.0f;
    };

    template <size_t N>
    static void processTogether(const std::array<FilterChain*, N>& chains,
                                const std::array<float*, N>& channels, int numSamples);

    SectionCoefficients coefficients{};
    std::array<State, numSections> state{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterChain)
};
