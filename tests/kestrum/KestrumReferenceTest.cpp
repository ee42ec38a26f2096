// The processor's single fused pass (one logarithm per block) against the limiter written out
// stage by stage, one logarithm per sample above the ceiling: the output must be identical.
#include "KestrumProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Probe = KestrumProcessorProbe;

constexpr double rate = 44100.0;
constexpr int blockSize = 480;

// The limiter written out stage by stage: dither, up-sample, input gain, mid/side stage,
// left/right stage, output gain and clip, down-sample and clip, with the meter computed from
// per-stage maxima.
struct PlainLimiter
{
    KestrumAudioProcessor ditherSource; // only its dither is used, seeded like the processor
    // Two channels; for mono only channel 0 is touched.
    juce::dsp::Oversampling<float> oversampling{
        2, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false};
    std::array<ReleaseTimeAnalyser, 2> analysers;
    float midGain = 1.0f, sideGain = 1.0f, leftGain = 1.0f, rightGain = 1.0f;
    float gainReductionDb = 0.0f;

    PlainLimiter(unsigned seed0, unsigned seed1)
    {
        Probe::seed(ditherSource, seed0, seed1);
        oversampling.initProcessing(blockSize);
        oversampling.reset();
    }

    // Instant attack, exponential release: a sample of 2 sets the target to 0.5, drops the
    // envelope straight to it and raises maximum to at least 6.0206 dB; inside full scale the
    // target is 1 and the envelope moves back by (envelope - 1) * coefficient + 1, or jumps to 1
    // when the coefficient is 0.
    static void gainLaw(float x, float& envelope, float& maximum, float coefficient)
    {
        auto target = 1.0f;
        if (std::abs(x) > 1.0f)
        {
            target = 1.0f / std::abs(x);
            maximum = std::max(maximum, -20.0f * log10f(target));
        }
        if (envelope > target)
            envelope = target;
        else
            envelope = (envelope - target) * coefficient + target;
    }

    void process(juce::AudioBuffer<float>& buffer, float inputDb, float outputDb)
    {
        const int channels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();

        // Mono uses engine 0; in stereo each channel draws from its own engine.
        if (channels == 1)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample(0, i, Probe::dither(ditherSource, buffer.getSample(0, i), 0));
        else
            for (int i = 0; i < numSamples; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample(c, i, Probe::dither(ditherSource, buffer.getSample(c, i), c));

        juce::dsp::AudioBlock<float> block(buffer);
        auto up = oversampling.processSamplesUp(block);
        const int n = static_cast<int>(up.getNumSamples());

        // The input gain is applied after up-sampling, so the analysers below see the dithered
        // signal without it.
        const auto inputGain = powf(10.0f, inputDb / 20.0f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                up.setSample(c, i, up.getSample(c, i) * inputGain);

        // The analysers read the base-rate buffer, which up-sampling leaves as the dither stage
        // wrote it.
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < channels; ++c)
                analysers[size_t(c)].pushSample(buffer.getSample(c, i));
        const auto t0 = analysers[0].getReleaseTimeMs();
        const auto t1 = channels > 1 ? analysers[1].getReleaseTimeMs() : t0;
        // The shorter of the two release times wins; in mono the one analyser decides alone.
        const auto releaseMs = std::min(t0, t1);
        // The base rate is used, not the oversampled one: 15 ms at 44100 gives exp(-1 / 661.5),
        // about 0.99849; no release time gives 0, so the envelopes follow their targets sample by
        // sample.
        const auto coefficient =
            releaseMs > 0.0f ? expf(-1.0f / (static_cast<float>(rate) * (releaseMs / 1000.0f)))
                             : 0.0f;

        juce::AudioBuffer<float> mid(1, n), side(1, n);
        for (int i = 0; i < n; ++i)
        {
            const auto l = up.getSample(0, i);
            // In mono R equals L, so mid is the sample itself and side is 0.
            const auto r = channels > 1 ? up.getSample(1, i) : l;
            mid.setSample(0, i, (l + r) * 0.5f);
            side.setSample(0, i, (l - r) * 0.5f);
        }

        // Mid and side keep separate maxima, but both channels of stage 2 share one.
        float midMax = 0.0f, sideMax = 0.0f, stereoMax = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            gainLaw(mid.getSample(0, i), midGain, midMax, coefficient);
            gainLaw(side.getSample(0, i), sideGain, sideMax, coefficient);
            mid.setSample(0, i, mid.getSample(0, i) * midGain);
            side.setSample(0, i, side.getSample(0, i) * sideGain);
        }
        // Back to left and right: L = mid + side, R = mid - side.
        for (int i = 0; i < n; ++i)
        {
            up.setSample(0, i, mid.getSample(0, i) + side.getSample(0, i));
            if (channels > 1)
                up.setSample(1, i, mid.getSample(0, i) - side.getSample(0, i));
        }

        for (int i = 0; i < n; ++i)
        {
            const auto l = up.getSample(0, i);
            const auto r = channels > 1 ? up.getSample(1, i) : l;
            gainLaw(l, leftGain, stereoMax, coefficient);
            // In mono r repeats l, so the right envelope moves but its result is never written.
            gainLaw(r, rightGain, stereoMax, coefficient);
            up.setSample(0, i, l * leftGain);
            if (channels > 1)
                up.setSample(1, i, r * rightGain);
        }

        const auto outputGain = powf(10.0f, outputDb / 20.0f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                up.setSample(c, i, juce::jlimit(-1.0f, 1.0f, outputGain * up.getSample(c, i)));

        // Down-sampling writes into the buffer through block, and its filter can move samples past
        // full scale again, hence the second clip.
        oversampling.processSamplesDown(block);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample(c, i, juce::jlimit(-1.0f, 1.0f, buffer.getSample(c, i)));

        // Example from the limiter test: 3.4806 dB for stage 1 plus 3.5080 dB for stage 2 reads
        // 6.9886 dB; anything above 10 dB reads 10.
        gainReductionDb = juce::jlimit(0.0f, 10.0f, std::max(midMax, sideMax) + stereoMax);
    }
};

void setGains(KestrumAudioProcessor& p, float inputDb, float outputDb)
{
    for (auto [id, db] : {std::pair{"inputGain", inputDb}, std::pair{"outputGain", outputDb}})
    {
        auto* parameter = p.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(db));
    }
}

TEST(KestrumLimiter, FusedPassEqualsTheStageByStageFormula)
{
    struct Block
    {
        float inputDb, outputDb;
        // The pairs are chosen so calm, noisy and silent blocks all occur, along with levels under
        // and well over full scale.
        float sineLevel, noiseLevel; // calm sines give a release time, noise gives none
    };
    const std::vector<Block> blocks{
        {24.0f, 0.0f, 0.9f, 0.0f}, {24.0f, -3.0f, 0.9f, 0.0f}, {12.0f, 0.0f, 0.6f, 0.4f},
        {6.0f, -0.5f, 0.2f, 0.9f}, {0.0f, 0.0f, 0.99f, 0.0f},  {18.0f, -24.0f, 0.5f, 0.05f},
        {3.5f, 0.0f, 0.0f, 1.0f},  {9.0f, -6.0f, 0.8f, 0.0f},  {24.0f, 0.0f, 0.05f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},  {15.0f, -1.0f, 0.7f, 0.2f}, {20.0f, 0.0f, 1.0f, 0.0f},
    };

    for (int channels : {2, 1})
    {
        SCOPED_TRACE(juce::String(channels) + " channels");
        KestrumAudioProcessor processor;
        processor.prepareToPlay(rate, blockSize);
        // The processor and the reference share dither seeds, so their outputs can be compared
        // exactly.
        Probe::seed(processor, 1234, 5678);
        PlainLimiter plain(1234, 5678);

        std::mt19937 noise(99);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        juce::MidiBuffer midi;
        int withRelease = 0, withReduction = 0;

        for (size_t b = 0; b < blocks.size(); ++b)
        {
            SCOPED_TRACE(b);
            const auto& block = blocks[b];
            juce::AudioBuffer<float> input(channels, blockSize);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    // The sample index runs on across blocks, so the sine continues without a jump
                    // at block edges.
                    const auto t = static_cast<float>(static_cast<int>(b) * blockSize + i);
                    input.setSample(c, i,
                                    block.sineLevel * std::sin(0.01f * t + float(c)) +
                                        block.noiseLevel * uniform(noise));
                }
            juce::AudioBuffer<float> expected(input);

            // Gains are set before every block, so each block may change them.
            setGains(processor, block.inputDb, block.outputDb);
            processor.processBlock(input, midi);
            plain.process(expected, block.inputDb, block.outputDb);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ(input.getSample(c, i), expected.getSample(c, i)) << c << " " << i;
            ASSERT_EQ(processor.gainReductionDb.load(), plain.gainReductionDb);
            ASSERT_EQ(Probe::envelopes(processor),
                      (std::array<float, 4>{plain.midGain, plain.sideGain, plain.leftGain,
                                            plain.rightGain}));

            withRelease += Probe::releaseCoefficient(processor) > 0.0f ? 1 : 0;
            withReduction += plain.gainReductionDb > 0.0f ? 1 : 0;
        }
        // The sequence must exercise both release branches and the reduction.
        EXPECT_GE(withRelease, 3);
        // At least one block must end with a zero coefficient, so the no-release branch is
        // exercised too.
        EXPECT_LT(withRelease, static_cast<int>(blocks.size()));
        EXPECT_GE(withReduction, 6);
    }
}
} // namespace
