/*
 * nextSample maps a uniform [0, 1) draw to white noise in [-1, 1), updates six one-pole states and
 * sums them with b6 and a direct term; b6 is set only after the sum, so it lags one sample.
 */
#include "sorvane/PinkNoiseGenerator.h"

void PinkNoiseGenerator::reset() noexcept
{
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
}

float PinkNoiseGenerator::nextSample() noexcept
{
    const float white = 2.0f * random.nextFloat() - 1.0f;

    b0 = 0.99886f * b0 + 0.0555179f * white;
    b1 = 0.99332f * b1 + 0.0750759f * white;
    b2 = 0.969f * b2 + 0.153852f * white;
    b3 = 0.8665f * b3 + 0.3104856f * white;
    b4 = 0.55f * b4 + 0.5329522f * white;
    b5 = -0.7616f * b5 - 0.016898f * white;

    const float out = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * white) * 0.11f;
    b6 = 0.115926f * white;
    return out;
}
