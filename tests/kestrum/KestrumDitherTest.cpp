#include "KestrumProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Probe = KestrumProcessorProbe;

constexpr float step = 0x1p-23f;

float steps(float x)
{
    return x / step;
}

// std::mt19937 at its default seed 5489 starts 3499211612, 581869302, 3890346734, 3586334585,
// so the first call's draws are 0.6294473 and -0.7290460 (noise (r1 + r2) / 4 = -0.0249 of a
// 24-bit step) and the second call's 0.8115839 and 0.6700171 (noise +0.3704 of a step).
TEST(KestrumDither, AddsHalfStepTriangularNoiseThenRoundsToTwentyFourBits)
{
    struct Case
    {
        const char* name;
        float firstSteps;  // input of the first call, in 24-bit steps
        float firstResult; // its result, in steps
        float secondSteps;
        float secondResult;
    };
    const Case cases[]{
        // 0.52 - 0.025 stays below the half step; without noise it would round up.
        {"noise pulls a .52 down", 1000.52f, 1000.0f, 1000.0f, 1000.0f},
        // -0.48 - 0.025 passes the half step only with the noise's true sign; 0.2 + 0.37 rounds up
        // only with the full noise (half of it stays below .5), and .0 + 0.37 stays (twice the
        // noise would round up).
        {"sign and scale", -1000.48f, -1001.0f, 77.2f, 78.0f},
        {"small values", 0.48f, 0.0f, -3.0f, -3.0f},
        {"negative half-way", 12.48f, 12.0f, -41.8f, -41.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int engine : {0, 1})
        {
            KestrumAudioProcessor processor;
            Probe::seed(processor, engine == 0 ? 5489u : 1u, engine == 1 ? 5489u : 1u);
            EXPECT_EQ(steps(Probe::dither(processor, c.firstSteps * step, engine)), c.firstResult);
            EXPECT_EQ(steps(Probe::dither(processor, c.secondSteps * step, engine)),
                      c.secondResult);
        }
    }
}

TEST(KestrumDither, LimitsToTheTwentyFourBitRange)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto big = std::numeric_limits<float>::max();
    constexpr auto top = 8388607.0f * step; // 0.99999988

    struct Case
    {
        float input;
        float result;
    };
    const Case cases[]{
        {0.0f, 0.0f},   {1.0f, top},    {-1.0f, -1.0f},    {1.5f, top},
        {-1.5f, -1.0f}, {1.0e30f, top}, {-1.0e30f, -1.0f}, {big, top},
        {-big, -1.0f},  {inf, top},     {-inf, -1.0f},     {std::nanf(""), 0.0f},
    };

    KestrumAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        // Many draws: the noise must never push a result past these values.
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(Probe::dither(processor, c.input, i % 2), c.result);
    }
}

TEST(KestrumDither, ResultIsAWholeStepWithinOneStepOfTheInput)
{
    KestrumAudioProcessor processor;
    std::mt19937 source(7);
    std::uniform_real_distribution<float> input(-1.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
    {
        const auto x = input(source);
        const auto y = Probe::dither(processor, x, i % 2);
        ASSERT_EQ(steps(y), std::round(steps(y))) << x;
        ASSERT_LE(std::abs(steps(y) - steps(x)), 1.0f) << x;
    }
}
} // namespace
