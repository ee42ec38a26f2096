/*
 * pushSample stores each sample in an eight-slot ring and refreshes two statistics, so
 * getReleaseTimeMs only reads them. The first is the least-squares slope across the slots. The
 * second is the mean squared difference between neighbouring slots.
 */
#include "kestrum/ReleaseTimeAnalyser.h"

#include <cmath>

void ReleaseTimeAnalyser::pushSample(float sample) noexcept
{
    ring[writeIndex] = sample;
    writeIndex = (writeIndex + 1) % 8;

    float sumY = 0.0f;
    float sumPY = 0.0f;
    for (int p = 0; p < 8; ++p)
    {
        sumY += ring[p];
        sumPY += static_cast<float>(p) * ring[p];
    }
    // Least-squares slope against positions 0..7: sum p = 28, 8 * sum p^2 - 28^2 = 336.
    slope = (8.0f * sumPY - 28.0f * sumY) / 336.0f;

    float sumSquaredSteps = 0.0f;
    for (int p = 1; p < 8; ++p)
    {
        const auto step = ring[p] - ring[p - 1];
        sumSquaredSteps += step * step;
    }
    meanSquaredStep = sumSquaredSteps / 7.0f;
}

float ReleaseTimeAnalyser::getReleaseTimeMs() const noexcept
{
    const auto s = std::abs(slope);
    const auto r = std::sqrt(meanSquaredStep);

    if (s > 0.7f || r > 0.7f)
        return 0.0f;

    if (s < 0.2f && r < 0.2f)
        return 15.000001f;

    // For example, s = 0.3 and r = 0.1 give (1 - 0.2) * 40 = 32 ms.
    return (1.0f - (r + s) * 0.5f) * 50.0f * 0.8f;
}
