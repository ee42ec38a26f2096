/*
 * Checks ReleaseTimeAnalyser through its probe, which reads the slope, the mean squared step and
 * the write index of an eight-slot ring. The expected figures follow 40 × (1 − (|slope| +
 * √meanSquaredStep) / 2) ms once either measure reaches 0.2, 0 ms once either exceeds 0.7, and the
 * calm answer otherwise. The slope is the regression over storage positions 0 to 7: (8·ΣpY −
 * 28·ΣY) / 336. The step is taken between neighbouring slots in storage order, not push order.
 */
#include "KestrumProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Probe = ReleaseTimeAnalyserProbe;

// 15 ms plus one single-precision step: the calm-signal answer.
constexpr float calm = 15.0f + 0x1p-20f;

// Yields 0, 0.05, 0.1, ... for count values. Twelve pushes wrap the ring, leaving 0.4 to 0.55 in
// slots 0 to 3 and 0.2 to 0.35 in slots 4 to 7.
std::vector<float> ramp(int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(0.05f * static_cast<float>(i));
    return v;
}

struct PushCase
{
    const char* name;
    std::vector<float> pushes;
    float slope;
    float meanSquaredStep;
    float releaseMs; // checked exactly when it is the calm answer
};

// Expected figures worked out by hand from the ring's storage positions.
const std::vector<PushCase> pushCases{
    {"new analyser", {}, 0.0f, 0.0f, calm},
    {"constant 0.37", std::vector<float>(8, 0.37f), 0.0f, 0.0f, calm},
    {"constant -0.95", std::vector<float>(8, -0.95f), 0.0f, 0.0f, calm},
    // ring (0.9, 0, ...): slope -0.9 * 28 / 336, steps 0.81 / 7; 40 * (1 - (0.3402 + 0.075) / 2)
    {"one push of 0.9", {0.9f}, -0.075f, 0.81f / 7.0f, 31.6966f},
    {"one push of 0.5", {0.5f}, -1.0f / 24.0f, 0.25f / 7.0f, calm},
    // slope (8 * 0.3 * 16 - 28 * 1.2) / 336 = 1/70; r = 0.3; 40 * (1 - 0.3142857 / 2)
    {"alternating 0 and 0.3",
     {0.0f, 0.3f, 0.0f, 0.3f, 0.0f, 0.3f, 0.0f, 0.3f},
     1.0f / 70.0f,
     0.09f,
     33.7143f},
    // ring 0.4 0.45 0.5 0.55 0.2 0.25 0.3 0.35: sumY 3, sumPY 9.4 -> -8.8 / 336; steps
    // 6 * 0.05^2 + 0.35^2 over 7
    {"twelve-push ramp", ramp(12), -8.8f / 336.0f, 0.1375f / 7.0f, calm},
    {"eight-push ramp", ramp(8), 0.05f, 0.0025f, calm},
};

TEST(ReleaseTimeAnalyser, WorkedExamples)
{
    for (const auto& c : pushCases)
    {
        SCOPED_TRACE(c.name);
        ReleaseTimeAnalyser analyser;
        for (auto s : c.pushes)
            analyser.pushSample(s);

        EXPECT_NEAR(Probe::slope(analyser), c.slope, 1e-6f);
        EXPECT_NEAR(Probe::meanSquaredStep(analyser), c.meanSquaredStep, 1e-6f);
        // The write index wraps modulo 8, so twelve pushes leave it at 4.
        EXPECT_EQ(Probe::writeIndex(analyser), static_cast<int>(c.pushes.size()) % 8);
        if (c.releaseMs == calm)
            EXPECT_EQ(analyser.getReleaseTimeMs(), calm);
        else
            EXPECT_NEAR(analyser.getReleaseTimeMs(), c.releaseMs, 1e-3f);
    }
}

TEST(ReleaseTimeAnalyser, ThresholdsAreStrict)
{
    // nextafter toward 1 or 0 gives the adjacent float, which probes each strict limit from just
    // outside or just inside.
    const auto above = [](float x) { return std::nextafter(x, 1.0f); };
    const auto below = [](float x) { return std::nextafter(x, 0.0f); };
    const auto square = [](float r) { return r * r; }; // sqrt gives r back exactly

    struct Case
    {
        const char* name;
        float slope;
        float meanSquaredStep;
        float releaseMs;
    };
    const Case cases[]{
        {"slope 0.7 is not above the limit", 0.7f, 0.0f, 26.0f},
        {"slope -0.7 likewise", -0.7f, 0.0f, 26.0f},
        {"step 0.7 is not above the limit", 0.0f, square(0.7f), 26.0f},
        {"slope just above 0.7", above(0.7f), 0.0f, 0.0f},
        {"step just above 0.7", 0.0f, square(above(0.7f)), 0.0f},
        {"both at 0.2 take the general branch", 0.2f, square(0.2f), 32.0f},
        {"slope 0.2 alone is enough", 0.2f, 0.0f, 36.0f},
        {"both just below 0.2 are calm", below(0.2f), square(below(0.2f)), calm},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReleaseTimeAnalyser analyser;
        Probe::set(analyser, c.slope, c.meanSquaredStep);
        // The calm and zero answers come out exact; the general branch is compared with a
        // tolerance.
        if (c.releaseMs == calm || c.releaseMs == 0.0f)
            EXPECT_EQ(analyser.getReleaseTimeMs(), c.releaseMs);
        else
            EXPECT_NEAR(analyser.getReleaseTimeMs(), c.releaseMs, 1e-5f);
    }
}
} // namespace
