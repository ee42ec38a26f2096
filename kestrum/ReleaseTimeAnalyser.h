#pragma once

#include <cstdint>

// Estimates a limiter release time from the last eight samples of one channel: calm material
// gets 15 ms, moderately busy material 12 to 36 ms, fast-moving material 0 ms (no smoothing).
// The statistics run over the ring's storage positions, not over time order, so the same eight
// samples read differently depending on where the write position stands.
class ReleaseTimeAnalyser final
{
public:
    void pushSample(float sample) noexcept;
    float getReleaseTimeMs() const noexcept;

private:
    friend struct ReleaseTimeAnalyserProbe;

    float ring[8] = {};
    std::int32_t writeIndex = 0;
    float slope = 0.0f;
    float meanSquaredStep = 0.0f;
};
