/*
 * Checks a pink-noise generator against a reference built from juce::Random. With the public
 * random member seeded, the first output from rest must equal the white value times a fixed
 * factor. reset() must clear the filter without rewinding the white sequence. A long seeded run
 * must show pink level statistics and a spectrum falling about 3 dB per octave, and whiteAfter
 * replays the seeded sequence to predict the white input.
 */
#include "sorvane/PinkNoiseGenerator.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
// Output of the filter's first step from rest, per unit of white input: the six one-pole input
// coefficients plus the direct term, times the output scale.
constexpr float firstSampleFactor =
    0.11f * (0.0555179f + 0.0750759f + 0.153852f + 0.3104856f + 0.5329522f - 0.016898f + 0.5362f);

// Replays the seed's sequence, skips the given number of draws, and maps the next float from [0,
// 1) to [-1, 1). The tests rely on the generator taking one float per sample in the same way, so
// whiteAfter(seed, 100) is the input to the 101st sample.
float whiteAfter(juce::int64 seed, int draws)
{
    juce::Random probe(seed);

    for (int i = 0; i < draws; ++i)
        probe.nextFloat();

    return 2.0f * probe.nextFloat() - 1.0f;
}
} // namespace

TEST(PinkNoiseGenerator, FirstSampleFromRestIsTheWhiteValueScaled)
{
    for (const juce::int64 seed : {1, 42, 987654321})
    {
        PinkNoiseGenerator generator;
        // Seeding through the public member before the first sample makes the white input
        // predictable.
        generator.random.setSeed(seed);
        EXPECT_NEAR(generator.nextSample(), firstSampleFactor * whiteAfter(seed, 0), 1e-6f);
    }
}

TEST(PinkNoiseGenerator, ResetClearsTheFilterButContinuesTheWhiteSequence)
{
    PinkNoiseGenerator generator;
    generator.random.setSeed(42);

    for (int i = 0; i < 100; ++i)
        generator.nextSample();

    generator.reset();
    // Draws 0 to 99 fed the earlier samples, so from a cleared filter the next output is the
    // factor times draw 100.
    EXPECT_NEAR(generator.nextSample(), firstSampleFactor * whiteAfter(42, 100), 1e-6f);
}

TEST(PinkNoiseGenerator, TwoGeneratorsProduceDifferentNoise)
{
    // Left unseeded, the two must not share a sequence; a few coincidences in 64 samples are
    // tolerated.
    PinkNoiseGenerator a, b;
    int equal = 0;

    for (int i = 0; i < 64; ++i)
        equal += a.nextSample() == b.nextSample() ? 1 : 0;

    EXPECT_LT(equal, 4);
}

// A long run: mean near 0, peaks within about +-1, rms about 0.19, and a spectrum falling by
// about 3 dB per octave (white noise would be flat, brown noise -6 dB).
TEST(PinkNoiseGenerator, LongRunHasPinkStatistics)
{
    constexpr int fftOrder = 12;
    // fftSize is 4096, so 512 frames give about 2.1 million samples.
    constexpr int fftSize = 1 << fftOrder;
    constexpr int frames = 512;
    constexpr double sampleRate = 48000.0;

    PinkNoiseGenerator generator;
    generator.random.setSeed(7);
    juce::dsp::FFT fft(fftOrder);
    juce::dsp::WindowingFunction<float> window(fftSize, juce::dsp::WindowingFunction<float>::hann,
                                               false);
    std::vector<double> power(fftSize / 2 + 1, 0.0);
    // Twice fftSize because JUCE's frequency-only transform works in place on a buffer of 2 * size
    // floats and leaves the magnitudes in the first half.
    std::vector<float> frame(2 * fftSize);
    double sum = 0.0, sumSquares = 0.0, peak = 0.0;

    for (int f = 0; f < frames; ++f)
    {
        // The statistics are taken here, before the window and the transform overwrite the frame.
        for (int i = 0; i < fftSize; ++i)
        {
            frame[(size_t)i] = generator.nextSample();
            sum += frame[(size_t)i];
            sumSquares += frame[(size_t)i] * frame[(size_t)i];
            peak = std::max(peak, (double)std::abs(frame[(size_t)i]));
        }

        window.multiplyWithWindowingTable(frame.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform(frame.data());

        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double)frame[k] * frame[k];
    }

    const double count = (double)frames * fftSize;
    EXPECT_NEAR(sum / count, 0.0, 0.01);
    EXPECT_NEAR(std::sqrt(sumSquares / count), 0.19, 0.02);
    EXPECT_LT(peak, 1.1);

    // Mean bin power per octave band from 100 Hz to 12.8 kHz, and the least-squares slope.
    std::vector<double> bandDb;

    for (double low = 100.0; low < 12800.0; low *= 2.0)
    {
        // For 100 Hz the band takes bins ceil(8.53) = 9 up to but not including floor(17.07) = 17,
        // so 8 bins. The loop runs for 100, 200, ..., 6400 Hz, which makes seven octaves.
        const auto first = (size_t)std::ceil(low * fftSize / sampleRate);
        const auto last = (size_t)std::floor(2.0 * low * fftSize / sampleRate);
        double bandPower = 0.0;

        for (size_t k = first; k < last; ++k)
            bandPower += power[k];

        bandDb.push_back(10.0 * std::log10(bandPower / (double)(last - first)));
    }

    // Octaves are numbered 0 to n - 1, so the mean index is 3 for seven bands.
    const double n = (double)bandDb.size(), meanX = (n - 1.0) / 2.0;
    double meanY = 0.0;

    for (const auto y : bandDb)
        meanY += y / n;

    double covariance = 0.0, variance = 0.0;

    for (size_t i = 0; i < bandDb.size(); ++i)
    {
        covariance += ((double)i - meanX) * (bandDb[i] - meanY);
        variance += ((double)i - meanX) * ((double)i - meanX);
    }

    // This is the slope in dB per octave; -3.01 is 10 log10(1/2), the power of pink noise halving
    // with each octave.
    EXPECT_NEAR(covariance / variance, -3.01, 0.3);

    // Each band must also lie within 0.5 dB of the ideal line through the mean, so a bend in the
    // spectrum fails even when the overall slope is right.
    for (size_t i = 0; i < bandDb.size(); ++i)
        EXPECT_NEAR(bandDb[i], meanY - 3.01 * ((double)i - meanX), 0.5) << "octave " << i;
}
