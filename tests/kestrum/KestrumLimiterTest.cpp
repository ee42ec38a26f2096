/*
 * Drives KestrumAudioProcessor directly, with no host, and checks its limiter: the gain-reduction
 * meter and output for steady crafted levels, envelopes left at unity by signals inside full
 * scale, mono buffers, empty and unprepared blocks, non-finite samples and gains, and an oversized
 * block against the same samples cut into prepared-size pieces. setGains sets both gains in
 * decibels through the parameter tree, processConstant feeds blocks of constant values, and
 * KestrumProcessorProbe reads private state such as the envelopes, the release analysers and the
 * release coefficient. Each test builds its own processor, and all but the unprepared-block test
 * call prepareToPlay before processing.
 */
#include "KestrumProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Probe = KestrumProcessorProbe;

// The release coefficient checks below are worked at this rate: exp(-1 / (48000 * 0.015)) for a 15
// ms release.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The parameters take normalised values, so each decibel figure is first mapped into 0..1 by the
// parameter's own range.
void setGains(KestrumAudioProcessor& p, float inputDb, float outputDb)
{
    for (auto [id, db] : {std::pair{"inputGain", inputDb}, std::pair{"outputGain", outputDb}})
    {
        auto* parameter = p.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(db));
    }
}

// The meter is an atomic; a relaxed load is enough here because it is read on the same thread
// right after processBlock returns.
float gainReduction(const KestrumAudioProcessor& p)
{
    return p.gainReductionDb.load(std::memory_order_relaxed);
}

// Runs `blocks` blocks of constant values through the processor and returns the last one.
juce::AudioBuffer<float> processConstant(KestrumAudioProcessor& p, std::vector<float> values,
                                         int blocks)
{
    // One channel per entry in values, so a single value gives a mono buffer.
    juce::AudioBuffer<float> buffer(static_cast<int>(values.size()), blockSize);
    juce::MidiBuffer midi;
    // processBlock overwrites the buffer in place, so every block is refilled with the constants
    // first.
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), values[size_t(c)],
                                              blockSize);
        p.processBlock(buffer, midi);
    }
    return buffer;
}

// The oversampler's up and down filters together pass a steady level with a gain slightly
// below 1 (their passband ripple); the expected outputs are scaled by it.
float oversamplerSteadyGain()
{
    // One channel with the same filter type and settings that PlainLimiter in the reference test
    // uses, so the measured ratio applies to the processor's output.
    juce::dsp::Oversampling<float> oversampling{
        1, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false};
    oversampling.initProcessing(blockSize);
    juce::AudioBuffer<float> buffer(1, blockSize);
    juce::dsp::AudioBlock<float> block(buffer);
    // Six blocks fill the filters' delay lines with the steady level; the buffer is cleared and
    // refilled each time because processSamplesDown writes back into it.
    for (int b = 0; b < 6; ++b)
    {
        buffer.clear();
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.5f, blockSize);
        oversampling.processSamplesUp(block);
        oversampling.processSamplesDown(block);
    }
    // Output level over input level: a result of 0.4990 would give a gain of 0.998.
    return buffer.getSample(0, blockSize - 1) / 0.5f;
}

TEST(KestrumLimiter, GainReductionOfCraftedLevels)
{
    // The expected outputs below are multiplied by this gain, so it must lie within 1 % of unity
    // for them to mean anything.
    const auto steadyGain = oversamplerSteadyGain();
    ASSERT_NEAR(steadyGain, 1.0f, 0.01f);

    // Steady levels raised by the input gain: the reduction is 20 log10 of the level above the
    // ceiling. With L = 0.5, R = 0.25 at +12 dB (x 3.981072) stage 1 needs 3.4806 dB for
    // mid = 1.4929, then stage 2 another 3.5080 dB for L = 1 + side = 1.4976.
    struct Case
    {
        const char* name;
        float left, right, inputDb, outputDb;
        float reductionDb, outLeft, outRight;
    };
    // Worked cases: 0.5 at +12 dB is 1.9905, which needs 20 log10 1.9905 = 5.9794 dB; with 0.5 on
    // the left only, mid and side are both 0.995, under the ceiling, so stage 2 alone takes L from
    // 1.9905 to 1; 0.9 at +24 dB asks for about 23 dB and is held at the 10 dB cap; -6 dB of
    // output gain gives 0.501187.
    const Case cases[]{
        {"inside full scale", 0.3f, -0.2f, 0.0f, 0.0f, 0.0f, 0.3f, -0.2f},
        {"mid only", 0.5f, 0.5f, 12.0f, 0.0f, 5.9794f, 1.0f, 1.0f},
        {"side only", 0.5f, -0.5f, 12.0f, -6.0f, 5.9794f, 0.501187f, -0.501187f},
        {"left channel only", 0.5f, 0.0f, 12.0f, 0.0f, 5.9794f, 1.0f, 0.0f},
        {"both stages add up", 0.5f, 0.25f, 12.0f, 0.0f, 6.9886f, 1.0f, 0.502366f},
        // Mid 1.2938 needs 2.2377 dB, side 1.0948 needs 0.7867 dB: stage 1 counts the larger.
        // Both come out at the ceiling, so stage 2 needs 6.0206 dB for L = 2, R = 0.
        {"stage one counts the larger of mid and side", 0.6f, 0.05f, 12.0f, 0.0f, 8.2583f, 1.0f,
         0.0f},
        {"capped at 10 dB", 0.9f, 0.9f, 24.0f, 0.0f, 10.0f, 1.0f, 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KestrumAudioProcessor processor;
        processor.prepareToPlay(rate, blockSize);
        setGains(processor, c.inputDb, c.outputDb);
        // Six blocks let the envelopes and the oversampling filters settle, so only the last
        // sample of the last block is compared.
        const auto out = processConstant(processor, {c.left, c.right}, 6);

        EXPECT_NEAR(gainReduction(processor), c.reductionDb, 1e-3f);
        EXPECT_NEAR(out.getSample(0, blockSize - 1), c.outLeft * steadyGain, 1e-4f);
        EXPECT_NEAR(out.getSample(1, blockSize - 1), c.outRight * steadyGain, 1e-4f);
    }
}

// Peaks of 0.5 and 0.4 keep mid, side, left and right under 1, so every gain target is 1 and each
// envelope stays exactly 1.0 with no rounding drift.
TEST(KestrumLimiter, SignalInsideFullScaleLeavesTheEnvelopesAtUnity)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = static_cast<float>(b * blockSize + i) / static_cast<float>(rate);
            buffer.setSample(0, i, 0.5f * std::sin(2.0f * 3.14159265f * 997.0f * t));
            buffer.setSample(1, i, 0.4f * std::sin(2.0f * 3.14159265f * 3001.0f * t));
        }
        processor.processBlock(buffer, midi);
        // Checked after every block: the meter must read exactly zero throughout, not merely at
        // the end.
        ASSERT_EQ(gainReduction(processor), 0.0f);
    }
    EXPECT_EQ(Probe::envelopes(processor), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(KestrumLimiter, MonoBufferUsesChannelZeroOnly)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);
    setGains(processor, 12.0f, 0.0f);
    const auto out = processConstant(processor, {0.5f}, 6);

    EXPECT_NEAR(gainReduction(processor), 5.9794f, 1e-3f);
    EXPECT_NEAR(out.getSample(0, blockSize - 1), oversamplerSteadyGain(), 1e-4f);
    // The second analyser never receives a sample in mono: its write index and mean squared step
    // stay at their start values.
    const auto& second = Probe::analyser(processor, 1);
    EXPECT_EQ(ReleaseTimeAnalyserProbe::writeIndex(second), 0);
    EXPECT_EQ(ReleaseTimeAnalyserProbe::meanSquaredStep(second), 0.0f);
    // Stage 1 sees the channel as mid; the side envelope has nothing to do.
    const auto envelopes = Probe::envelopes(processor);
    // Mid is (l + l) / 2 = l, so the whole 1.9905 level lands on the mid envelope while side is 0.
    EXPECT_LT(envelopes[0], 1.0f);
    EXPECT_EQ(envelopes[1], 1.0f);
}

TEST(KestrumLimiter, EmptyBlockClearsTheMeterAndRecomputesTheRelease)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);
    setGains(processor, 12.0f, 0.0f);
    processConstant(processor, {0.5f, 0.5f}, 3); // calm: 15 ms release
    ASSERT_GT(gainReduction(processor), 5.0f);

    // The envelopes are captured after this second prepare, so the empty block below must leave
    // them exactly as prepare left them.
    processor.prepareToPlay(rate, blockSize); // sets the coefficient to 0
    const auto envelopes = Probe::envelopes(processor);
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    // A zero-length block still clears the meter and recomputes the release coefficient from the
    // analysers.
    processor.processBlock(empty, midi);

    EXPECT_EQ(gainReduction(processor), 0.0f);
    EXPECT_EQ(Probe::envelopes(processor), envelopes);
    // exp (-1 / (48000 * 0.015))
    EXPECT_NEAR(Probe::releaseCoefficient(processor), 0.998612f, 1e-6f);
}

// The analysers judge the input as the dither stage leaves it, held within full scale: a signal
// alternating between 1.0 and 1.5 reaches them as a constant 0.99999988, which is calm (15 ms),
// where the raw samples would look busy (about 30 ms).
TEST(KestrumLimiter, ReleaseAnalysersSeeTheDitheredFullScaleInput)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    // Even samples are 1.0 and odd ones 1.5; raw, the input would step by 0.5 every sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(c, i, i % 2 == 0 ? 1.0f : 1.5f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(ReleaseTimeAnalyserProbe::meanSquaredStep(Probe::analyser(processor, c)), 0.0f)
            << "channel " << c;
    // exp (-1 / (48000 * 0.015))
    EXPECT_NEAR(Probe::releaseCoefficient(processor), 0.998612f, 1e-6f);
}

TEST(KestrumLimiter, LoudRandomInputStaysWithinFullScaleAtEveryInputGain)
{
    // A fixed seed makes the random sequence repeat from run to run.
    std::mt19937 source(11);
    std::uniform_real_distribution<float> loud(-3.0f, 3.0f);
    juce::MidiBuffer midi;

    // One processor per channel count, so state carries across the rising input gains rather than
    // starting fresh at each.
    for (int channels : {1, 2})
    {
        KestrumAudioProcessor processor;
        processor.prepareToPlay(rate, blockSize);
        for (int inputDb = 0; inputDb <= 24; ++inputDb)
        {
            SCOPED_TRACE(juce::String(channels) + " channels, input gain " + juce::String(inputDb));
            setGains(processor, static_cast<float>(inputDb), 0.0f);
            juce::AudioBuffer<float> buffer(channels, blockSize);
            for (int b = 0; b < 3; ++b)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample(c, i, loud(source));
                processor.processBlock(buffer, midi);

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_LE(std::abs(buffer.getSample(c, i)), 1.0f);
                // From 6 dB of input gain upward the limiter must be doing some work; below that
                // the reading need only be non-negative.
                ASSERT_GE(gainReduction(processor), inputDb >= 6 ? 0.1f : 0.0f);
                // The meter is capped at 10 dB however hard the input is driven.
                ASSERT_LE(gainReduction(processor), 10.0f);
            }
        }
    }
}

TEST(KestrumLimiter, NonFiniteInputIsSilencedAndLeavesLaterBlocksClean)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;

    const auto fillSine = [&](int block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(
                    c, i, 0.25f * std::sin(0.05f * static_cast<float>(block * blockSize + i)));
    };

    fillSine(0);
    // A NaN, a positive and a negative infinity in the same first block, spread over both
    // channels.
    buffer.setSample(0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample(1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample(0, 30, -std::numeric_limits<float>::infinity());
    processor.processBlock(buffer, midi);

    // Block 0 checks the damaged block itself; from block 1 on, the output must also carry the
    // 0.25 sine at its own level, so nothing left in the state has silenced or distorted the
    // signal.
    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE(block);
        if (block > 0)
        {
            fillSine(block);
            processor.processBlock(buffer, midi);
        }
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
            if (block > 0)
                EXPECT_NEAR(buffer.getMagnitude(c, 0, blockSize), 0.25f, 0.01f);
        }
    }
}

TEST(KestrumLimiter, GainThatIsNotANumberCountsAsZeroDecibels)
{
    // A host can hand the wrapper a normalised value that is not a number; the wrapper passes it
    // on as below, and the framework's range limits let it through to the parameter.
    KestrumAudioProcessor withNaN, atZero;
    for (auto* p : {&withNaN, &atZero})
    {
        p->prepareToPlay(rate, blockSize);
        // Both processors get the same dither seeds so their dither is identical; only then can
        // the outputs be compared sample for sample with exact equality.
        Probe::seed(*p, 8, 9);
    }
    for (const auto* id : {"inputGain", "outputGain"})
        withNaN.apvts.getParameter(id)->setValueNotifyingHost(
            std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> nanBuffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 3; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                nanBuffer.setSample(c, i,
                                    0.9f * std::sin(0.03f * static_cast<float>(b * blockSize + i) +
                                                    static_cast<float>(c)));
        // The copy is taken before either processor runs, so both see the same input.
        juce::AudioBuffer<float> zeroBuffer(nanBuffer);
        withNaN.processBlock(nanBuffer, midi);
        atZero.processBlock(zeroBuffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(nanBuffer.getSample(c, i), zeroBuffer.getSample(c, i)) << c << " " << i;
    }
}

TEST(KestrumLimiter, BlockBeforePreparePassesThroughUntouched)
{
    KestrumAudioProcessor processor;
    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample(0, i, 2.5f - 0.1f * static_cast<float>(i));
        buffer.setSample(1, i, std::sin(static_cast<float>(i)));
    }
    // memcmp below compares bit patterns, so the NaN must survive unchanged; NaN never compares
    // equal with ==.
    buffer.setSample(1, 7, std::numeric_limits<float>::quiet_NaN());
    juce::AudioBuffer<float> original(buffer);

    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(
            std::memcmp(buffer.getReadPointer(c), original.getReadPointer(c), 64 * sizeof(float)),
            0);
    EXPECT_EQ(gainReduction(processor), 0.0f);
}

TEST(KestrumLimiter, OversizedBlockIsProcessedAsPreparedSizeBlocks)
{
    // The large buffer is three prepared blocks long, 768 samples.
    constexpr int prepared = 256;
    KestrumAudioProcessor whole, pieces;
    for (auto* p : {&whole, &pieces})
    {
        p->prepareToPlay(rate, prepared);
        // Same seeds, same gains: any difference in output can come only from how the long block
        // is split.
        Probe::seed(*p, 3, 4);
        setGains(*p, 18.0f, -1.0f);
    }

    juce::AudioBuffer<float> big(2, 3 * prepared);
    std::mt19937 source(5);
    std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < big.getNumSamples(); ++i)
            big.setSample(c, i, signal(source));
    juce::AudioBuffer<float> split(big);

    juce::MidiBuffer midi;
    whole.processBlock(big, midi);
    for (int start = 0; start < split.getNumSamples(); start += prepared)
    {
        // This buffer refers to split's channel memory from the start offset, so processing writes
        // straight into split.
        juce::AudioBuffer<float> part(split.getArrayOfWritePointers(), 2, start, prepared);
        pieces.processBlock(part, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < big.getNumSamples(); ++i)
            ASSERT_EQ(big.getSample(c, i), split.getSample(c, i)) << c << " " << i;
    // After the last piece the meter must read the same as after the whole block, and some
    // reduction must actually have happened.
    EXPECT_EQ(gainReduction(whole), gainReduction(pieces));
    EXPECT_GT(gainReduction(whole), 0.0f);
}
} // namespace
