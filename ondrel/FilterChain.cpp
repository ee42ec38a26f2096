#include "ondrel/FilterChain.h"

namespace
{
// What JUCE's filters do to their state after every block, including turning a NaN into 0.
void snapToZero(float& value)
{
    if (!(value < -1.0e-8f || value > 1.0e-8f))
        value = 0.0f;
}
} // namespace

void FilterChain::setCoefficients(const SectionCoefficients& newCoefficients)
{
    coefficients = newCoefficients;
}

void FilterChain::reset()
{
    state = {};
}

void FilterChain::process(float* samples, int numSamples)
{
    processTogether<1>({this}, {samples}, numSamples);
}

void FilterChain::processPair(FilterChain& left, FilterChain& right, float* leftSamples,
                              float* rightSamples, int numSamples)
{
    processTogether<2>({&left, &right}, {leftSamples, rightSamples}, numSamples);
}

template <size_t N>
void FilterChain::processTogether(const std::array<FilterChain*, N>& chains,
                                  const std::array<float*, N>& channels, int numSamples)
{
    // Working copies, which the compiler can keep in registers: the members it would have to
    // reload after every store through the sample pointers.
    std::array<SectionCoefficients, N> c{};
    std::array<std::array<State, numSections>, N> s{};

    for (size_t k = 0; k < N; ++k)
    {
        c[k] = chains[k]->coefficients;
        s[k] = chains[k]->state;
    }

    for (int i = 0; i < numSamples; ++i)
        for (size_t k = 0; k < N; ++k)
        {
            auto input = channels[k][i];

            for (size_t section = 0; section < numSections; ++section)
            {
                const auto& q = c[k][section];
                auto& v = s[k][section];
                const auto output = (input * q.b0) + v.lv1;
                v.lv1 = (input * q.b1) - (output * q.a1) + v.lv2;
                v.lv2 = (input * q.b2) - (output * q.a2);
                input = output;
            }

            channels[k][i] = input;
        }

    for (size_t k = 0; k < N; ++k)
    {
        for (auto& v : s[k])
        {
            snapToZero(v.lv1);
            snapToZero(v.lv2);
        }

        chains[k]->state = s[k];
    }
}
