#include "common/LayoutRule.h"
#include "sorvane/SorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// Test-side access to the processor's hiss generators, so that what a test measures is seeded.
struct SorvaneProcessorProbe
{
    static void seedHiss(SorvaneAudioProcessor& processor, juce::int64 left, juce::int64 right)
    {
        processor.hissLeft.random.setSeed(left);
        processor.hissRight.random.setSeed(right);
    }
};

namespace
{
constexpr float hissScale = 1.5849e-5f;
// The hiss scale times the pink generator's usual reach of about 1. The generator can go a little
// past 1 (about one sample in 10^8), so every processor here draws seeded hiss.
constexpr float hissBound = 1.6e-5f;
constexpr float maxInputGain = 15.848933f;

// The clip curve written out with std::tanh: the reference the processor's curve must follow.
float referenceClip(float x, float driveDb)
{
    const float t = -driveDb > -100.0f ? std::pow(10.0f, -driveDb * 0.05f) : 0.0f;

    if (t >= std::abs(x))
        return x;

    const float k = t * 3.98107f - t;
    const float q = std::clamp((std::abs(x) - t) / k, 0.0f, 1.0f);
    const float y = std::tanh(2.0f * q) * 0.5f * k + t;
    return x >= 0.0f ? y : -y;
}

// The flat top of the curve: T (1 + 0.5 tanh(2) (3.98107 - 1)).
double ceilingFor(double driveDb)
{
    return std::pow(10.0, -driveDb / 20.0) * (1.0 + 0.5 * std::tanh(2.0) * 2.98107);
}

double meterDecay(double sampleRate)
{
    return std::exp(-1.0 / (sampleRate * 0.0140625));
}

std::unique_ptr<SorvaneAudioProcessor> makePrepared(int channels, double sampleRate = 48000.0,
                                                    int blockSize = 512)
{
    auto processor = std::make_unique<SorvaneAudioProcessor>();
    processor->setPlayConfigDetails(channels, channels, sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    SorvaneProcessorProbe::seedHiss(*processor, 1, 2);
    return processor;
}

void process(SorvaneAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

juce::AudioBuffer<float> constantBlock(std::vector<float> values, int numSamples = 512)
{
    juce::AudioBuffer<float> buffer((int)values.size(), numSamples);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), values[(size_t)ch],
                                          numSamples);

    return buffer;
}

juce::AudioBuffer<float> sineBlock(int channels, int numSamples, int offset, float amplitude)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(ch, i, amplitude * (float)std::sin(0.031 * (i + offset) + 0.7 * ch));

    return buffer;
}

float absMax(const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude(channel, 0, buffer.getNumSamples());
}
} // namespace

struct ClipCase
{
    float x, driveDb, expected, tolerance;
};

TEST(SorvaneClipSample, WorkedValues)
{
    const auto ceiling24 = (float)ceilingFor(24.0);
    const float threshold24 = std::pow(10.0f, -24.0f * 0.05f);

    const ClipCase cases[] = {
        {0.5f, 0.0f, 0.5f, 0.0f},
        {1.0f, 0.0f, 1.0f, 0.0f},
        {-0.999f, 0.0f, -0.999f, 0.0f},
        {0.0f, 24.0f, 0.0f, 0.0f},
        {1.0f, 6.0f, 0.937f, 5e-4f},
        {-1.0f, 6.0f, -0.937f, 5e-4f},
        {0.5f, 24.0f, ceiling24, 1e-6f},
        {-0.5f, 24.0f, -ceiling24, 1e-6f},
        {0.26f, 24.0f, ceiling24, 1e-6f},
        {0.5f, 24.0f, 0.154f, 5e-4f},
        {threshold24, 24.0f, threshold24, 0.0f},
        // Values met by quiet frames (drive + 6 dB) and loud ones at a drive of 24 dB.
        {0.05f, 30.0f, 0.049f, 5e-4f},
        {0.15f, 24.0f, 0.132f, 5e-4f},
        {0.08f, 30.0f, 0.068f, 5e-4f},
        {0.08f, 24.0f, 0.080f, 5e-4f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(SorvaneAudioProcessor::clipSample(c.x, c.driveDb), c.expected, c.tolerance)
            << "x " << c.x << ", drive " << c.driveDb << " dB";

    EXPECT_TRUE(std::signbit(SorvaneAudioProcessor::clipSample(-0.0f, 12.0f)));
}

// The curve's tanh may be approximated, but no output may move more than 1e-6 from the curve
// computed with std::tanh, over the whole drive range and well past the ceiling.
TEST(SorvaneClipSample, FollowsTheTanhCurveWithin1e6)
{
    float worst = 0.0f;

    for (float driveDb = 0.0f; driveDb <= 30.0f; driveDb += 0.37f)
        for (int i = -40000; i <= 40000; ++i)
        {
            const float x = (float)i * 1e-4f;
            const float error =
                std::abs(SorvaneAudioProcessor::clipSample(x, driveDb) - referenceClip(x, driveDb));
            worst = std::max(worst, error);
            ASSERT_LE(error, 1e-6f) << "x " << x << ", drive " << driveDb << " dB";
        }

    // The curve is continuous with slope 1 at the threshold: no step where clipping begins.
    for (const float driveDb : {0.0f, 6.0f, 24.0f})
    {
        const float t = std::pow(10.0f, -driveDb * 0.05f);
        EXPECT_NEAR(SorvaneAudioProcessor::clipSample(t * 1.001f, driveDb), t * 1.001f, t * 1e-5f);
    }

    RecordProperty("worstError", juce::String(worst, 3, true).toStdString());
}

TEST(SorvaneProcessor, ShellAnswers)
{
    SorvaneAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Sorvane");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(processor.getNumPrograms(), 1);
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(7), juce::String());
    EXPECT_EQ(processor.getParameters().size(), 0);

    EXPECT_EQ(processor.inputGain.load(), 1.0f);
    EXPECT_EQ(processor.outputGain.load(), 1.0f);

    for (const auto* level : {&processor.inputLevelLeft, &processor.inputLevelRight,
                              &processor.outputLevelLeft, &processor.outputLevelRight})
        EXPECT_EQ(level->load(), 0.0f);

    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
}

TEST(SorvaneProcessor, AcceptsMonoAndStereoWithEqualInputAndOutput)
{
    SorvaneAudioProcessor processor;
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout) { return processor.isBusesLayoutSupported(layout); });

    // Only the main buses count.
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout withSideBus;
    withSideBus.inputBuses.add(Set::stereo(), Set::quadraphonic());
    withSideBus.outputBuses.add(Set::stereo());
    EXPECT_TRUE(processor.isBusesLayoutSupported(withSideBus));

    juce::AudioProcessor::BusesLayout withoutInput;
    withoutInput.outputBuses.add(Set::stereo());
    EXPECT_FALSE(processor.isBusesLayoutSupported(withoutInput));
}

// Silence in gives hiss only: about -96 dBFS, independent on the two channels. The hiss is
// seeded, so that its level is measured on known noise: the hiss scale times exactly the pink
// sequence a generator with the same seed gives.
TEST(SorvaneProcessor, SilentBlocksCarryOnlyTheHiss)
{
    for (const int channels : {1, 2})
    {
        auto processor = makePrepared(channels);
        processor->inputGain.store(maxInputGain);
        processor->outputGain.store(3.981072f);
        const juce::int64 seeds[] = {1234567, 7654321};
        SorvaneProcessorProbe::seedHiss(*processor, seeds[0], seeds[1]);
        PinkNoiseGenerator expectedHiss[2];
        for (int ch = 0; ch < 2; ++ch)
            expectedHiss[ch].random.setSeed(seeds[ch]);
        double sumSquares = 0.0;

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = constantBlock(std::vector<float>((size_t)channels, 0.0f));
            process(*processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ(buffer.getSample(ch, i), hissScale * expectedHiss[ch].nextSample())
                        << channels << " channels, block " << block << ", sample " << i;

                EXPECT_LE(absMax(buffer, ch), hissBound) << channels << " channels";
                const auto rms = buffer.getRMSLevel(ch, 0, buffer.getNumSamples());
                sumSquares += rms * rms;
            }

            if (channels == 2)
                EXPECT_NE(std::memcmp(buffer.getReadPointer(0), buffer.getReadPointer(1),
                                      sizeof(float) * (size_t)buffer.getNumSamples()),
                          0);
        }

        // Not silent: pink noise of rms about 0.19 at the hiss scale.
        EXPECT_NEAR(std::sqrt(sumSquares / (8.0 * channels)), 0.19 * hissScale, 0.05 * hissScale);
    }
}

// DC settles through the oversampler unchanged, so the clipped steady state shows exactly
// which drive each frame used: quiet frames (|M| and |S| both at most 0.1) clip 6 dB lower.
TEST(SorvaneProcessor, StereoClipsMidAndSideWithTheFrameDrive)
{
    struct FrameCase
    {
        float inputGain, left, right;
        bool quiet;
    };

    const FrameCase cases[] = {
        {maxInputGain, 0.05f, 0.05f, true},  {maxInputGain, 0.15f, 0.15f, false},
        {maxInputGain, 0.08f, 0.08f, true},  {maxInputGain, 0.2f, -0.04f, false},
        {maxInputGain, 0.05f, -0.05f, true}, {maxInputGain, -0.02f, 0.16f, true},
        {maxInputGain, 0.6f, 0.6f, false},   {1.0f, 0.4f, -0.3f, false},
        {1.0f, 0.9f, 0.8f, false},           {2.0f, 0.7f, 0.2f, false},
    };

    for (const auto& c : cases)
    {
        auto processor = makePrepared(2);
        processor->inputGain.store(c.inputGain);
        juce::AudioBuffer<float> buffer;

        for (int block = 0; block < 24; ++block)
        {
            buffer = constantBlock({c.left, c.right});
            process(*processor, buffer);
        }

        const float drive = 20.0f * std::log10(c.inputGain) + (c.quiet ? 6.0f : 0.0f);
        const float mid = referenceClip((c.left + c.right) * 0.5f, drive);
        const float side = referenceClip((c.left - c.right) * 0.5f, drive);

        for (int i = 0; i < buffer.getNumSamples(); i += 37)
        {
            EXPECT_NEAR(buffer.getSample(0, i), mid + side, 1e-4f)
                << "L " << c.left << ", R " << c.right << ", gain " << c.inputGain;
            EXPECT_NEAR(buffer.getSample(1, i), mid - side, 1e-4f)
                << "L " << c.left << ", R " << c.right << ", gain " << c.inputGain;
        }
    }
}

// Below the threshold the clipper leaves the oversampled signal alone, so the stereo path is the
// 128x oversampler, the output gain and the hiss: an oversampler built stage by stage from the
// settings below gives the same samples, delayed by the same whole number of host samples.
TEST(SorvaneProcessor, BelowTheThresholdOnlyTheOversamplerActs)
{
    struct Stage
    {
        float widthUp, attenuationUp, widthDown, attenuationDown;
    };
    const Stage stages[] = {{0.05f, -90.0f, 0.06f, -75.0f}, {0.1f, -80.0f, 0.12f, -65.0f},
                            {0.1f, -70.0f, 0.12f, -55.0f},  {0.1f, -60.0f, 0.12f, -45.0f},
                            {0.1f, -50.0f, 0.12f, -35.0f},  {0.1f, -40.0f, 0.12f, -25.0f},
                            {0.1f, -30.0f, 0.12f, -15.0f}};

    using Oversampler = juce::dsp::Oversampling<float>;
    Oversampler reference(2);
    reference.clearOversamplingStages();
    reference.setUsingIntegerLatency(true);

    for (const auto& stage : stages)
        reference.addOversamplingStage(Oversampler::filterHalfBandPolyphaseIIR, stage.widthUp,
                                       stage.attenuationUp, stage.widthDown, stage.attenuationDown);

    reference.initProcessing(512);
    ASSERT_EQ(reference.getOversamplingFactor(), 128u);

    auto processor = makePrepared(2);
    processor->outputGain.store(0.5f);

    for (int block = 0; block < 6; ++block)
    {
        auto buffer = sineBlock(2, 512, block * 512, 0.3f);
        auto expected = buffer;
        juce::dsp::AudioBlock<float> expectedBlock(expected);
        reference.processSamplesUp(expectedBlock);
        reference.processSamplesDown(expectedBlock);
        process(*processor, buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR(buffer.getSample(ch, i), 0.5f * expected.getSample(ch, i), hissBound)
                    << "block " << block << ", channel " << ch << ", sample " << i;
    }
}

// A loud sine at full drive is held near the ceiling: M and S each at most about 0.154, so L and R
// at most about 0.308 before the output gain.
TEST(SorvaneProcessor, FullDriveHoldsALoudSineNearTheCeiling)
{
    auto processor = makePrepared(2);
    processor->inputGain.store(maxInputGain);
    float peak = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        auto buffer = sineBlock(2, 512, block * 512, 0.9f);
        process(*processor, buffer);

        if (block >= 4)
            peak = std::max({peak, absMax(buffer, 0), absMax(buffer, 1)});
    }

    EXPECT_GT(peak, 0.25f);
    EXPECT_LT(peak, 0.33f);
}

// Mono is clipped at the host rate: no oversampling delay, each sample clipped in place.
TEST(SorvaneProcessor, MonoClipsEachSampleInPlace)
{
    struct MonoCase
    {
        float inputGain, outputGain;
    };

    for (const auto& c :
         {MonoCase{1.0f, 1.0f}, MonoCase{1.9952623f, 0.5f}, MonoCase{maxInputGain, 3.981072f}})
    {
        auto processor = makePrepared(1);
        processor->inputGain.store(c.inputGain);
        processor->outputGain.store(c.outputGain);

        juce::AudioBuffer<float> buffer(1, 512);

        for (int i = 0; i < 512; ++i)
            buffer.setSample(0, i, -1.2f + 2.4f * (float)i / 511.0f);

        const auto input = buffer;
        process(*processor, buffer);
        const float drive = 20.0f * std::log10(c.inputGain);

        for (int i = 0; i < 512; ++i)
        {
            const float expected =
                std::clamp(referenceClip(input.getSample(0, i), drive) * c.outputGain, -1.0f, 1.0f);
            ASSERT_NEAR(buffer.getSample(0, i), expected, hissBound)
                << "sample " << i << ", gain " << c.inputGain;
        }
    }
}

// After gain and hiss every output sample is clamped to exactly +-1.
TEST(SorvaneProcessor, OutputIsClampedToUnitRange)
{
    for (const int channels : {1, 2})
    {
        auto processor = makePrepared(channels);
        processor->outputGain.store(3.981072f);
        float highest = -2.0f, lowest = 2.0f;

        for (int block = 0; block < 20; ++block)
        {
            auto buffer = sineBlock(channels, 512, block * 512, 1.0f);
            process(*processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
            {
                const auto range = buffer.findMinMax(ch, 0, 512);
                highest = std::max(highest, range.getEnd());
                lowest = std::min(lowest, range.getStart());
            }
        }

        EXPECT_EQ(highest, 1.0f) << channels << " channels";
        EXPECT_EQ(lowest, -1.0f) << channels << " channels";
    }
}

// Before the first prepareToPlay the oversampler is not ready: the stereo block is not clipped,
// but output gain, hiss and clamp still apply.
TEST(SorvaneProcessor, UnpreparedStereoBlockIsGainedButNotClipped)
{
    SorvaneAudioProcessor processor;
    SorvaneProcessorProbe::seedHiss(processor, 1, 2);
    processor.inputGain.store(maxInputGain);
    processor.outputGain.store(2.0f);
    auto buffer = constantBlock({0.3f, 0.7f}, 64);
    process(processor, buffer);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_NEAR(buffer.getSample(0, i), 0.6f, hissBound);
        EXPECT_EQ(buffer.getSample(1, i), 1.0f);
    }
}

// With no new peak the meter falls by expf(-1 / (fs * 14.0625 ms)) once per block, whatever the
// block length; a block whose peak equals the state decays it too.
TEST(SorvaneProcessor, MetersDecayOncePerBlock)
{
    for (const double sampleRate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(sampleRate);
        const auto decay = meterDecay(sampleRate);
        auto processor = makePrepared(2, sampleRate, 512);

        auto loud = constantBlock({0.5f, -0.25f});
        process(*processor, loud);
        EXPECT_EQ(processor->inputLevelLeft.load(), 0.5f);
        EXPECT_EQ(processor->inputLevelRight.load(), 0.25f);

        for (const int length : {512, 64, 1, 512, 300})
        {
            auto silence = constantBlock({0.0f, 0.0f}, length);
            process(*processor, silence);
        }

        EXPECT_NEAR(processor->inputLevelLeft.load(), 0.5 * std::pow(decay, 5), 1e-6);
        EXPECT_NEAR(processor->inputLevelRight.load(), 0.25 * std::pow(decay, 5), 1e-6);

        const float held = processor->inputLevelLeft.load();
        auto equal = constantBlock({held, 0.9f});
        process(*processor, equal);
        EXPECT_NEAR(processor->inputLevelLeft.load(), held * decay, 1e-6);
        EXPECT_EQ(processor->inputLevelRight.load(), 0.9f);

        processor->prepareToPlay(sampleRate, 512);

        for (const auto* level : {&processor->inputLevelLeft, &processor->inputLevelRight,
                                  &processor->outputLevelLeft, &processor->outputLevelRight})
            EXPECT_EQ(level->load(), 0.0f);

        // Preparing starts the ballistics afresh: a quiet block is shown as it is.
        auto quiet = constantBlock({0.1f, 0.1f});
        process(*processor, quiet);
        EXPECT_EQ(processor->inputLevelRight.load(), 0.1f);
    }

    // The fall per block the time constant gives: about 0.16 % at 44.1 kHz, 0.15 % at 48 kHz.
    EXPECT_NEAR(1.0 - meterDecay(44100.0), 0.00161, 0.00002);
    EXPECT_NEAR(1.0 - meterDecay(48000.0), 0.00148, 0.00002);
}

// The output meter reads the processed block; a mono block shows the same value on both sides.
TEST(SorvaneProcessor, OutputMeterFollowsTheProcessedMonoBlock)
{
    auto processor = makePrepared(1, 44100.0, 256);
    processor->outputGain.store(0.5f);

    auto block = constantBlock({0.8f}, 256);
    process(*processor, block);
    const float peak = processor->outputLevelLeft.load();
    EXPECT_EQ(peak, absMax(block, 0));
    EXPECT_NEAR(peak, 0.4f, hissBound);
    EXPECT_EQ(processor->outputLevelRight.load(), peak);
    EXPECT_EQ(processor->inputLevelRight.load(), 0.8f);

    auto silence = constantBlock({0.0f}, 256);
    process(*processor, silence);
    EXPECT_NEAR(processor->outputLevelLeft.load(), peak * meterDecay(44100.0), 1e-6);
    EXPECT_EQ(processor->outputLevelRight.load(), processor->outputLevelLeft.load());
}

// A NaN or infinity from upstream must not stay in the oversampler: later blocks come out as they
// would have had those samples been silent, without a new prepareToPlay.
TEST(SorvaneProcessor, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const int channels : {1, 2})
    {
        auto faulty = makePrepared(channels);
        auto clean = makePrepared(channels);

        for (auto* p : {faulty.get(), clean.get()})
            p->inputGain.store(3.0f);

        for (int block = 0; block < 12; ++block)
        {
            auto input = sineBlock(channels, 512, block * 512, 0.7f);
            auto silenced = input;

            if (block == 2)
            {
                const std::pair<int, float> bad[] = {{10, nan}, {200, inf}, {300, -inf}};

                for (const auto& [index, value] : bad)
                {
                    input.setSample(channels - 1, index, value);
                    silenced.setSample(channels - 1, index, 0.0f);
                }
            }

            process(*faulty, input);
            process(*clean, silenced);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_NEAR(input.getSample(ch, i), silenced.getSample(ch, i), 2.0f * hissBound)
                        << channels << " channels, block " << block << ", sample " << i;
        }
    }
}

// Finite input is left bit for bit: the input meter shows its exact peak, even far past full
// scale, and a non-finite sample beside it is simply not counted.
TEST(SorvaneProcessor, FiniteInputIsKeptExactly)
{
    auto processor = makePrepared(2);
    auto block = constantBlock({0.0f, 0.0f}, 128);
    block.setSample(0, 5, std::numeric_limits<float>::quiet_NaN());
    block.setSample(0, 6, 0.2500001f);
    block.setSample(1, 7, -3.75f);
    process(*processor, block);

    EXPECT_EQ(processor->inputLevelLeft.load(), 0.2500001f);
    EXPECT_EQ(processor->inputLevelRight.load(), 3.75f);
}

// A host that breaks its promise and sends more samples than it prepared for gets the same audio
// as if the block had come in prepared-size pieces; the meters still move once for the block.
TEST(SorvaneProcessor, LongerBlockThanPreparedIsProcessedInPreparedPieces)
{
    auto whole = makePrepared(2, 48000.0, 512);
    auto pieces = makePrepared(2, 48000.0, 512);

    for (auto* p : {whole.get(), pieces.get()})
        p->inputGain.store(4.0f);

    for (const int length : {513, 1300, 2048})
    {
        SCOPED_TRACE(length);
        auto input = sineBlock(2, length, length, 0.8f);
        auto expected = input;

        for (int start = 0; start < length; start += 512)
        {
            const int size = std::min(512, length - start);
            juce::AudioBuffer<float> piece(expected.getArrayOfWritePointers(), 2, start, size);
            process(*pieces, piece);
        }

        process(*whole, input);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ(input.getSample(ch, i), expected.getSample(ch, i))
                    << "channel " << ch << ", sample " << i;
    }
}

// An empty block never reaches the oversampler (a debug build of the framework would stop
// there): the audio that follows is what it would have been without it, and the meters decay
// once, as for any block without a new peak.
TEST(SorvaneProcessor, EmptyBlockOnlyDecaysTheMeters)
{
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        auto withEmpty = makePrepared(channels);
        auto without = makePrepared(channels);

        for (auto* p : {withEmpty.get(), without.get()})
        {
            p->inputGain.store(4.0f);
            auto first = sineBlock(channels, 512, 0, 0.8f);
            process(*p, first);
        }

        const float inputLevel = withEmpty->inputLevelLeft.load();
        const float outputLevel = withEmpty->outputLevelLeft.load();
        juce::AudioBuffer<float> empty(channels, 0);
        process(*withEmpty, empty);
        EXPECT_FLOAT_EQ(withEmpty->inputLevelLeft.load(), inputLevel * (float)meterDecay(48000.0));
        EXPECT_FLOAT_EQ(withEmpty->outputLevelLeft.load(),
                        outputLevel * (float)meterDecay(48000.0));

        auto next = sineBlock(channels, 512, 512, 0.8f);
        auto expected = next;
        process(*withEmpty, next);
        process(*without, expected);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(next.getSample(ch, i), expected.getSample(ch, i))
                    << "channel " << ch << ", sample " << i;
    }
}
